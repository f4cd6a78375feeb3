// kvdemo: a base form with a few suite controls, a dialog and a message box, to look at.
#include <QApplication>

#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/forms/framework_message_boxes.h"
#include "tools/kvdemo/demo_forms.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvdemo"));
    kv::InitProgramSwitches(std::vector<std::string>(argv + 1, argv + argc));
    kv::InstallFrameworkMessageBoxes();
    kvdemo::TDemoForm form;
    form.show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result;
}
