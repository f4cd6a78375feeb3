// kvmodul: the demonstration module, started by the menu as "kvmodul /menu evledger".
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_recorder.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/program_start.h"
#include "framework/setups/setup_installation.h"
#include "platform/session/session_end.h"
#include "tools/kvmodul/demo_module_form.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::StartSuiteProgram(argc, argv, "kvmodul");
    kv::InstallSetups();
    const kv::TRecorderSession recorder(argv[0]);
    kvmodul::TDemoModuleForm form;
    // A logout (SIGTERM), a closed terminal or Ctrl-C closes it as the menu's close request does.
    kv::TSessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &kv::TSessionEnd::Ended, &form,
                     [&form] { kv::CPost(&form, kv::WM_CLOSE_MSG); });
    form.Start();
    form.show();
    const int result = QApplication::exec();
    // KORVANE_KVMODUL_END_WAIT names a file the program waits for after its close report, as a
    // module copying its files back would (at most a minute): for the tests of what waits for it.
    if (const char* hold = std::getenv("KORVANE_KVMODUL_END_WAIT"); hold != nullptr && *hold != '\0') {
        for (int i = 0; i < 600 && !std::filesystem::exists(hold); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kv::FinishProgramSwitches();
    return result;
}
