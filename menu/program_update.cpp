// The program and workplace update of a workstation.
#include "menu/program_update.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "datalayer/general/program_switches.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/mainform/menu_protocol.h"
#include "menu/ext_message_box.h"
#include "menu/member_selection.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

// Finds out whether a newer menu program is offered, hands its installation to a separate daemon
// process, and brings the installed modules up to date one by one. CheckProgramUpdate fills the
// TProgramUpdate that StartUpdateDaemon later spells out to the daemon, so the check must have
// succeeded first. UpdateWorkplace is the module side: it compares each module's local version
// with the central one, runs an installer where needed and polls for the result. Both sides do
// nothing unless the nodeway setting is on. Waiting for a module installer keeps the event loop
// running, and messages go out through optional hooks.
constexpr const char* Installation = "Installation";
constexpr const char* RegInstallation = "INSTALLATION";
// Counted from the last processed event, not from the start: an event after 4 seconds moves the
// earliest end of the wait to 9 seconds.
constexpr int QuietPeriodMs = 5000;
constexpr int VersionPollMs = 1000;

std::string Trim(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return std::string(text.substr(a, b - a));
}

TIniFile Ini(const std::string& suitePath) {
    return TIniFile(ResolvePath(suitePath));
}

bool NodewayInUse(const TIniFile& config) {
    const std::string flag = config.ReadString("SETUP", "nodeway", "N");
    return !flag.empty() && (flag[0] == 'J' || flag[0] == 'j');
}

// One pass of the event loop; true when an event was processed.
bool ProcessWaitingEvents() {
    // A thread without an event dispatcher has nothing to process and reports false, which
    // RunAndWait counts as quiet time.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents);
}

void WaitProcessingEvents(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    do {
        ProcessWaitingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < until);
}

void Show(const std::function<void(const std::string&)>& hook, const std::string& text) {
    if (hook)
        hook(text);
}

// Asks until the installer exists or the user gives up; batch mode gives up at once (the box's
// default, "Prøv igen", would ask for ever).
bool WaitForInstaller(const std::string& installer) {
    while (!FileExists(installer)) {
        if (IsBatchMode()) {
            WriteBatchLog("Programopdatering: installationen findes ikke under " + installer +
                          " : Svar = Afbryd");
            return false;
        }
        const int answer = ExtMessageDlg(
            Translate("¤0 Programopdatering"),
            Translate("¤1 Programmet kan ikke finde installation til Korvane under: ") + installer,
            Translate("¤1 Prøv igen"), Translate("¤1 Afbryd"), "", 1, 2, 0);
        // Only answer 1 goes round the loop to look for the file again; every other answer gives
        // up.
        if (answer != 1)
            return false;
    }
    return true;
}

// Sends one message per Unicode code point, with the code in wParam and msg telling which text it
// belongs to. The first failed send ends the text; an empty text sends nothing and succeeds.
bool SendText(ipc::Endpoint& window, ipc::WindowId daemon, int msg, const std::string& text) {
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        ipc::Message message;
        message.msg = msg;
        message.wParam = static_cast<int64_t>(c);
        if (!window.Send(daemon, message, MenuCallTimeoutMs).Ok())
            return false;
    }
    return true;
}

} // namespace

// Accepts a comma or a point as the decimal sign, so " 3,5 " gives 3.5. The whole trimmed text
// must be a number: "3.5.1" stops at the second point and yields NaN, as does an empty text.
// Callers must allow for NaN, which makes every ordering comparison false.
double ReadVersionNumber(std::string_view text) {
    std::string number = Trim(text);
    for (char& c : number)
        if (c == ',')
            c = '.';
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::fixed);
    if (number.empty() || ec != std::errc() || ptr != end)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

bool CheckProgramUpdate(const TIniFile& config, TProgramUpdate& update) {
    update = {};
    const std::string central = config.ReadString("SETUP", "NodewayProgramVer", "");
    if (!NodewayInUse(config) || central.empty())
        return false;
    const std::string menuDir = config.ReadString("MODULER", "menu", "");
    // The defaults lean towards no update: an unknown local version counts as 999 and an unknown
    // central one as 0.
    const double local = ReadVersionNumber(
        menuDir.empty()
            ? std::string("999")
            : Ini(WithTrailingSeparator(menuDir) + "Version.INI").ReadString(Installation, "Version", "999"));
    const TIniFile centralIni = Ini(WithTrailingSeparator(central) + "Version.INI");
    const double offered = ReadVersionNumber(centralIni.ReadString(Installation, "Version", "0"));
    // Written as a negated greater-than so that a NaN on either side also ends here; offered <=
    // local would let an unreadable version through.
    if (!(offered > local))
        return false;
    const std::string restart = centralIni.ReadString(Installation, "Genstart", "");
    const std::string daemon = centralIni.ReadString(Installation, "Deamon", "");
    if (restart.empty() || daemon.empty())
        return false;
    update.Restart = restart == "J";
    update.Daemon = daemon;
    const std::string alternative = config.ReadString("NODEWAY", "alternativopdatering", "");
    if (!alternative.empty()) {
        update.Installer = alternative;
        // Giving up clears the path, and the empty Installer then makes the final return report no
        // update.
        if (!WaitForInstaller(alternative))
            update.Installer.clear();
    } else {
        update.Installer = centralIni.ReadString(Installation, "Program", "");
    }
    return !update.Installer.empty();
}

// Returns false only when the process cannot be started. The order of the messages is fixed: menu
// file name, installer, the full menu path if a restart is wanted, then DaemonTextsDone. A failed
// send skips the rest, including the closing message, so the daemon is not told that an incomplete
// set is complete.
bool StartUpdateDaemon(ipc::Endpoint& window, const TProgramUpdate& update, const std::string& menuProgram) {
    std::optional<ipc::ChildProcess> daemon;
    try {
        daemon.emplace(ResolvePath(update.Daemon).string(), std::vector<std::string>{});
    } catch (const std::exception&) {
        return false;
    }
    const ipc::ReadyOutcome ready = ipc::WaitForReady(window, *daemon, DaemonReadyTimeoutMs);
    if (ready.result != ipc::ReadyResult::Ready)
        return true; // started, though it gets no texts
    const std::string fileName = std::filesystem::path(menuProgram).filename().string();
    bool sent = SendText(window, ready.window, DaemonMenuNameChar, fileName) &&
                SendText(window, ready.window, DaemonInstallerChar, update.Installer);
    if (sent && update.Restart)
        sent = SendText(window, ready.window, DaemonRestartChar, menuProgram);
    if (sent) {
        ipc::Message done;
        done.msg = DaemonTextsDone;
        window.Send(ready.window, done, MenuCallTimeoutMs);
    }
    return true;
}

bool RunAndWait(const std::string& program, const std::string& argument, const TUpdateHooks& hooks) {
    std::optional<ipc::ChildProcess> child;
    try {
        child.emplace(ResolvePath(program).string(), std::vector<std::string>{argument});
    } catch (const EInOutError& e) {
        Show(hooks.error, Format(Translate("¤0 Fejl ved start af programmet %0:s: %1:s - %2:s"),
                                 {program, std::to_string(e.Code()), std::string(std::strerror(e.Code()))}));
        return false;
    }
    // The wait ends when the installer has ended or a period passed without an event; a still
    // running installer then counts as not succeeded, and the caller's version poll takes over.
    auto quietSince = Clock::now();
    while (child->Running()) {
        if (ProcessWaitingEvents())
            quietSince = Clock::now();
        else if (Clock::now() - quietSince >= std::chrono::milliseconds(QuietPeriodMs))
            break;
        // Waits up to 10 ms for the exit, which keeps the loop from spinning while no events
        // arrive.
        child->WaitForExit(10);
    }
    const std::optional<ipc::ExitStatus>& status = child->Poll();
    return status && status->exited && status->code == 0;
}

// True means nothing is left to do: the module has no local file, is new enough, or reached the
// wanted version in time. With local version 3 and central version 5 the installer is run with the
// argument "3", and the local file is then polled about once a second until it says 5.
bool UpdateModuleInstallation(const std::string& localRegFile, const std::string& centralRegFile,
                              const TUpdateHooks& hooks) {
    if (!FileExists(localRegFile))
        return true;
    const TIniFile local = Ini(localRegFile);
    const TIniFile central = Ini(centralRegFile);
    const int wanted = central.ReadInteger(RegInstallation, "Version", 0);
    const int have = local.ReadInteger(RegInstallation, "Version", 0);
    if (have >= wanted)
        return true;
    const auto timeout = std::chrono::seconds(central.ReadInteger(RegInstallation, "TimeOut", 0));
    const auto started = Clock::now();
    // The result is ignored because the installer may still be running; the version in the local
    // file decides. The timeout started before this call, so the time spent here counts towards
    // it.
    RunAndWait(central.ReadString(RegInstallation, "Program", ""), std::to_string(have), hooks);
    for (;;) {
        // Checked before the timeout, so even a TimeOut of 0 gives the installer's result one
        // look.
        if (local.ReadInteger(RegInstallation, "Version", 0) == wanted)
            return true;
        if (Clock::now() - started >= timeout)
            return false;
        WaitProcessingEvents(VersionPollMs);
    }
}

// A failing module does not stop the others; their keys are collected, as in "mark, svin", and
// reported in one message at the end.
bool UpdateWorkplace(const TIniFile& config, const TUpdateHooks& hooks) {
    if (SuiteConfig().IsPerUserMode() || !NodewayInUse(config))
        return true;
    SetInstallationKind(3);
    if (AnsiUpperCase(config.ReadString("LAPTOP", "udlaes", "")) == "E") {
        if (hooks.setCaption)
            hooks.setCaption(Translate("¤0 Korvane - MENU") + " - " + Translate("¤0 BÆRBAR"));
        SetInstallationKind(2);
    }
    const std::string central = WithTrailingSeparator(config.ReadString("SETUP", "NodewayProgramVer", ""));
    std::string failed;
    for (const std::string& key : config.ReadSection("MODULER")) {
        // The menu's own version is handled by CheckProgramUpdate and the daemon.
        if (key == "menu")
            continue;
        const std::string regFile = key + ".RG";
        if (!UpdateModuleInstallation(WithTrailingSeparator(config.ReadString("MODULER", key, "")) + regFile,
                                      central + regFile, hooks))
            failed += (failed.empty() ? "" : ", ") + key;
    }
    if (failed.empty())
        return true;
    Show(hooks.information,
         Format(Translate("¤0 Der gik (muligvis) noget galt, ved opdateringen af arbejdpladsen i "
                          "forbindelse med følgende modul(er): %0:s"),
                {failed}));
    return false;
}

} // namespace kv
