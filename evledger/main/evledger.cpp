// EvLedger: the environmental accounts, started by the menu as "EvLedger /menu evledger".
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "datalayer/general/program_switches.h"
#include "evledger/main/evledger_parts.h"
#include "evledger/shell/ev_files.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_recorder.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/program_start.h"
#include "framework/setups/setup_installation.h"
#include "platform/dataset/variant.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"
#include "platform/session/session_end.h"
#include "platform/win_path.h"

namespace {

// KORVANE_EVLEDGER_CLOCK "yyyy-mm-dd" fixes today's date for the tests.
kv::TDateTime TestToday() {
    const char* text = std::getenv("KORVANE_EVLEDGER_CLOCK");
    kv::TDateTime value = 0;
    if (text && kv::TryFileTextToDateTime(text, value)) {
        return value;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::StartSuiteProgram(argc, argv, "EvLedger");
    kv::InstallSetups();
    const kv::TRecorderSession recorder(argv[0]);
    // A two-digit year lies in the hundred years that begin 30 years back.
    kv::DefaultFormatSettings().twoDigitYearCenturyWindow = 30;

    kv::TEvStartOptions options;
    options.Today = TestToday();
    // evledger.ini [Start] laasventetid: the seconds a start waits for another program's work folder.
    std::string wait;
    kv::ReadIniString(kv::ResolvePath(kv::GetModuleDir("evledger")) / "evledger.ini", "Start", "laasventetid",
                      wait);
    int32_t seconds = 0;
    if (kv::TryStrToInt(wait, seconds) && seconds >= 0) {
        options.LockWait = std::chrono::seconds(seconds);
    }
    int result = 0;
    {
        kv::TEvApplication app;
        kv::TEvRegistries registries;
        kv::RegisterEvLedgerParts(registries, app);
        auto owned = std::make_unique<kv::TfrmEvMain>(app, std::move(registries), options);
        kv::TfrmEvMain* form = owned.get();
        app.Adopt(kv::EvSlot::frmEvMain, std::move(owned));
        // A logout (SIGTERM), a closed terminal or Ctrl-C closes it as the menu's close request
        // does: its work copied back into the property, its lock given back. One while it starts
        // closes it once it is up.
        kv::TSessionEnd sessionEnd;
        QObject::connect(&sessionEnd, &kv::TSessionEnd::Ended, form,
                         [form] { kv::CPost(form, kv::WM_CLOSE_MSG); });
        form->Start();
        form->show();
        result = QApplication::exec();
        if (result == 0) {
            result = form->ExitCode();
        }
    }
    kv::FinishProgramSwitches();
    return result;
}
