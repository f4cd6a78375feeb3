// kvmodul: the demonstration module, started by the menu as "kvmodul /menu evledger".
#include <QApplication>

#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_recorder.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/setups/setup_installation.h"
#include "tools/kvmodul/demo_module_form.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvmodul"));
    try {
        kv::InitProgramSwitches(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        kv::FatalExit(e.what());
    }
    kv::SetUpSuiteConfig(kv::SuiteProgram::FromProcess());
    kv::InstallFrameworkMessageBoxes();
    kv::InstallSetups();
    const kv::TRecorderSession recorder(argv[0]);
    kvmodul::TDemoModuleForm form;
    form.Start();
    form.show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result;
}
