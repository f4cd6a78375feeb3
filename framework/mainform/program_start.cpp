// The suite programs' common start.
#include "framework/mainform/program_start.h"

#include <QApplication>

#include <exception>
#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/mainform/fatal_exit.h"

namespace kv {

TSuiteConfig& StartSuiteProgram(int argc, char* argv[], const char* applicationName) {
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
    try {
        // The range leaves out the program's name, so an argc of 3 gives two switches. argc must
        // be at least 1, or the range would end before it begins.
        InitProgramSwitches(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        FatalExit(e.what());
    }
    // Reached only with switches that were accepted.
    TSuiteConfig& config = SetUpSuiteConfig(SuiteProgram::FromProcess());
    InstallFrameworkMessageBoxes();
    return config;
}

} // namespace kv
