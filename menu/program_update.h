// A workstation of a central installation: the new program set the central folder offers (handed
// to the update daemon, after which the menu closes) and each module's installation brought up to
// the central version by the module's installer, at the menu's first activation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kv {

class TIniFile;

namespace ipc {
class Endpoint;
}

// A version text as a number, "." or "," as the decimal separator whatever the locale; NaN when
// the text is no number (it then compares as neither newer nor older).
double ReadVersionNumber(std::string_view text);

// What the menu shows while it updates: the boxes pause the start dialog's timer around them.
struct TUpdateHooks {
    std::function<void(const std::string& text)> information;
    std::function<void(const std::string& text)> error;
    std::function<void(const std::string& caption)> setCaption;
};

struct TProgramUpdate {
    std::string Installer;
    bool Restart = false;
    std::string Daemon;
};

// Whether the central folder of config ([SETUP] NodewayProgramVer) holds a newer program set
// than the menu's own folder; update then names the installer, the daemon and the restart.
bool CheckProgramUpdate(const TIniFile& config, TProgramUpdate& update);

// Messages of the update daemon's protocol: one character per message of the menu's file name,
// of the installer and (with a restart) of the menu's path, then the end.
inline constexpr int DaemonMenuNameChar = 1026;
inline constexpr int DaemonInstallerChar = 1027;
inline constexpr int DaemonRestartChar = 1028;
inline constexpr int DaemonTextsDone = 1029;
inline constexpr int DaemonReadyTimeoutMs = 30000;

// Starts the daemon (no arguments) and, once it has said it is ready, sends it the texts; true
// whenever the process was started. menuProgram is the menu's own program path.
bool StartUpdateDaemon(ipc::Endpoint& window, const TProgramUpdate& update, const std::string& menuProgram);

// Starts "program argument" and waits for it, processing events, until it ends or 5000 ms pass
// without an event; true when it ended with exit code 0.
bool RunAndWait(const std::string& program, const std::string& argument, const TUpdateHooks& hooks);

// Runs the central installer of a module whose local registration is older, then reads the local
// version every second until it is the central one or the central TimeOut has passed.
bool UpdateModuleInstallation(const std::string& localRegFile, const std::string& centralRegFile,
                              const TUpdateHooks& hooks);

// The workplace update of every module of config's [MODULER] but "menu"; sets InstallationKind
// (member_selection.h): 3 on a workstation, 2 on a laptop workstation.
bool UpdateWorkplace(const TIniFile& config, const TUpdateHooks& hooks);

} // namespace kv
