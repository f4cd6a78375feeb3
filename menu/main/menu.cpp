// menu: the users' entry point to the suite. One menu per user session (per-user mode: one per
// user); a second start brings the first forward and ends.
#include <QApplication>

#include <optional>

#include "datalayer/general/program_switches.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_recorder.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/program_exception_handler.h"
#include "framework/mainform/program_start.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/setup_installation.h"
#include "menu/admin_dialog_set.h"
#include "menu/kv_menu.h"
#include "menu/user_settings_database.h"
#include "platform/ipc/named_mutex.h"
#include "platform/platform_errors.h"
#include "platform/session/session_end.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::TSuiteConfig& config = kv::StartSuiteProgram(argc, argv, "menu");
    kv::InstallProgramExceptionHandler();
    kv::InstallSetups();
    kv::SetConvertSetups(kv::ConvertSetups);
    const kv::TRecorderSession recorder(argv[0]);
    // Held until the process ends; the kernel lets go of it however the process ends.
    std::optional<kv::ipc::NamedMutex> single;
    try {
        single.emplace("menu");
    } catch (const kv::Exception& e) {
        // A runtime folder of another user or open to others: refused, and said so.
        kv::FatalExit("Menu-programmet kan desværre ikke arbejde: " + e.Message());
    }
    const bool first = single->TryLock();
    if (!config.CheckInstallation())
        return 1;
    if (!first && !config.IsPerUserMode()) {
        kv::ActivateRunningMenu();
        return 0;
    }
    config.WriteMenuLog("\r\n>>> Menu start <<<");
    // A logout (SIGTERM), a closed terminal or Ctrl-C ends the menu as Afslut does: its modules
    // asked to close and its sign-on locks given back.
    kv::TSessionEnd sessionEnd;
    kv::TKvMenu menu;
    QObject::connect(&sessionEnd, &kv::TSessionEnd::Ended, &menu, [&menu] { menu.QueryEndSession(); });
    menu.SetAdminDialogs(kv::MenuAdminDialogs());
    if (!menu.Start())
        return 1;
    menu.show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result != 0 ? result : menu.ExitCode();
}
