// Ravnport: converts the field data of the properties into the RAVN database, with the menu and
// the field program closed.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/ravnport/exception_handler.h"
#include "fieldplan/ravnport/log_client.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "fieldplan/ravnport/ravnport_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_recorder.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/program_start.h"
#include "framework/setups/setup_installation.h"
#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "platform/ipc/named_mutex.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace {

// CONFIG.INI [ZM.Logger] program and logfil: the log server to start when none runs.
std::vector<std::string> LogServerCommand() {
    const kv::TIniFile config(kv::ResolvePath(kv::GetConfigIniName()));
    const std::string program = config.ReadString("ZM.Logger", "program", "");
    if (program.empty())
        return {};
    return {kv::ResolvePath(program).string(),
            kv::ResolvePath(config.ReadString("ZM.Logger", "logfil", "c:\\ravnport_log.txt")).string()};
}

} // namespace

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::StartSuiteProgram(argc, argv, "Ravnport");
    kv::FillDbErrorTexts();
    kv::InstallSetups();
    const kv::TRecorderSession recorder(argv[0]);
    const kv::TRavnportSwitches switches =
        kv::ReadRavnportSwitches(std::vector<std::string>(argv + 1, argv + argc));

    kv::TLogClient log;
    log.SetLogLevel(switches.LogLevel);
    log.ServerCommand = LogServerCommand;
    log.NoServerBox = [](const std::string& text) { kv::KvError(text); };

    // Two conversions would share the working copy of the field database: one runs at a time.
    // The kernel lets go of the mutex however the process ends.
    std::optional<kv::ipc::NamedMutex> single;
    try {
        single.emplace("Ravnport");
    } catch (const kv::Exception& e) {
        kv::FatalExit("Konverteringsprogrammet kan desværre ikke arbejde: " + e.Message());
    }
    if (!single->TryLock())
        kv::FatalExit(kv::Translate("¤0 Konverteringsprogrammet kører allerede!!!"));

    std::optional<kv::TmfrMarkHoved> form;
    try {
        form.emplace(switches, log);
    } catch (const std::exception& e) {
        kv::FatalExit(e.what());
    }
    // KORVANE_RAVNPORT_CLOCK "yyyy-mm-dd" fixes today's date for the tests: the harvest year, the
    // conversion log's times and the entry date of the rows written.
    if (const char* clock = std::getenv("KORVANE_RAVNPORT_CLOCK")) {
        int year = 0, month = 0, day = 0;
        if (std::sscanf(clock, "%d-%d-%d", &year, &month, &day) == 3) {
            const kv::TDateTime today = kv::EncodeDate(year, month, day);
            form->TodayHarvestYear = [today] { return kv::DateTimeToHostAar(today); };
            form->Conversion().Log.Clock = [today] { return today; };
        }
    }
    if (const char* pause = std::getenv("KORVANE_RAVNPORT_PAUSE_MS"))
        form->PauseAfterPropertyMs = std::atoi(pause);
    const kv::TExceptionHandler exceptions(*form, log);
    // A data source that cannot be opened ends the start with its error.
    try {
        if (!form->StartRavnport())
            return kv::FailedStartExitCode;
    } catch (const std::exception& e) {
        kv::FatalExit(e.what());
    }
    form->show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result != 0 ? result : form->ExitCode();
}
