// kvmodul: the demonstration module, started by the menu as "kvmodul /menu evledger".
#include <QApplication>


#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_recorder.h"
#include "framework/mainform/program_start.h"
#include "framework/setups/setup_installation.h"
#include "tools/kvmodul/demo_module_form.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::StartSuiteProgram(argc, argv, "kvmodul");
    kv::InstallSetups();
    const kv::TRecorderSession recorder(argv[0]);
    kvmodul::TDemoModuleForm form;
    form.Start();
    form.show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result;
}
