// The module manager: every registered module, its start with a sealed start file, its states
// as it reports them, its stop file and its lock in the lock register.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/me_records.h"
#include "menu/lock_register.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"

namespace kv {

class ODBCdbCl;
class TIniFile;

struct TModule {
    std::string Key;
    std::string Directory;  // a suite path ending in "\"
    uint8_t MState = 0;     // 0 idle, 1 starting, 2 visible, 3 resident
    uint8_t MNextState = 0; // when another becomes visible: 0 close, 3 hide
    std::string MenuChoice;
    // The member of its latest start file (Windows-1252): the one whose files it works on.
    std::string MemberNo;
    bool StartedBefore = false;
    ipc::WindowId Window = 0;
    std::string Caption;
    uint8_t ProgramType = 0;                                    // 2 for "KV30"
    std::vector<std::pair<std::string, std::string>> MenuLines; // [FAGMENU], converted
    std::string Command;
    int MinimumRam = 0;      // MB of physical memory
    int MinimumRamAvail = 0; // MB of memory available
    int MinimumDisk = 0;     // MB free on each data folder's file system
    bool RamWarned = false;
    // It reported that it has closed; its process still runs (its files are not back yet).
    bool ClosedReported = false;
    // Launched, its "ready" not come yet: the start's time-out runs from its last report, and its
    // state reports wait for the "ready".
    bool AwaitingReady = false;
    std::chrono::steady_clock::time_point StartDeadline;
    // The time-out has asked it to end; it is killed once EndDeadline has passed.
    bool TimedOut = false;
    std::chrono::steady_clock::time_point EndDeadline;
    std::string ProgramPath; // as the user reads it in the boxes
    std::unique_ptr<ipc::ChildProcess> Process;
    std::unique_ptr<TAdgang> Lock; // the module's own lock row while it holds one
    // The locks of the members it worked on before Lock's, shown again on another: held until it
    // ends, as their files may not be back before.
    std::vector<std::unique_ptr<TAdgang>> EarlierLocks;

    // What the user reads as the module's name: its menu caption, else its key.
    std::string Name() const { return Caption.empty() ? Key : Caption; }
    // Reads Key.RG in Directory; a missing file or key gives the defaults.
    void ReadRegFile();
    // The MODULER entry and the FAGMENU_ section of the start file, for a user at level.
    void WriteModuleEntries(TIniFile& ini, char level) const;
};

// What the manager asks of the menu window.
struct TMenuWindowHooks {
    std::function<void()> hide;                                  // enable and hide
    std::function<void()> show;                                  // enable, restore, show, front
    std::function<void(const std::string& menuChoice)> activate; // restore, show, front
    std::function<void(bool enabled)> enable;
    std::function<void()> close;                              // WM_CLOSE to the menu
    std::function<void(const std::string& text)> error;       // an error box
    std::function<void(const std::string& text)> information; // an information box
    std::function<void(const std::string& text)> warning;     // a warning box
    std::function<bool(const std::string& text)> question;    // a yes/no box: true for yes
    std::function<void(const std::string& text)> fatal;       // a fatal-exit box
    std::function<void(int pictureIndex)> lastModule;         // sidstmodul
    // The menu to the front now and every 250 ms for as long as stillThere answers true.
    std::function<void(std::function<bool()> stillThere)> frontWhile;
    // ended once the file descriptor exitFd becomes readable (a started module's process ended).
    std::function<void(int exitFd, std::function<void()> ended)> watchExit;
    // due once, ms from now, from the menu's event loop.
    std::function<void(int ms, std::function<void()> due)> after;
};

// The machine's resources as a module start weighs them, in MB; nothing when unknown.
struct TResourceProbe {
    std::function<std::optional<uint64_t>()> totalRam;
    std::function<std::optional<uint64_t>()> availableRam;
    std::function<std::optional<uint64_t>(const std::filesystem::path& folder)> freeDisk;
};
// The readings of this machine: physical memory, memory available (MemAvailable and free swap),
// and the free space of the nearest existing folder's file system.
TResourceProbe SystemResources();

struct TMenuPlacement {
    bool maximized = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

class TModuleManager {
public:
    // Reads the modules of the configuration's [MODULER] (but "menu") in file order. window is
    // the menu's own window; menuDb may be null (no lock register).
    TModuleManager(ipc::Endpoint& window, ODBCdbCl* menuDb, TMenuWindowHooks hooks);
    virtual ~TModuleManager();

    void SetBruger(const TMEBruger* user) { user_ = user; }
    void SetMedlem(const TMEMedlem* member) { member_ = member; }
    void SetPlacement(const TMenuPlacement& placement) { placement_ = placement; }
    const TMenuPlacement& Placement() const { return placement_; }
    // How long a started module gets from its launch or its last report to say "ready", and once
    // asked to end at that time-out, to end before it is killed.
    void SetReadyTimeout(int ms, int endGraceMs = 5000) {
        readyTimeoutMs_ = ms;
        endGraceMs_ = endGraceMs;
    }
    // Batch mode: the stop file's seal is not checked.
    void SetBatchMode(bool batch) { batch_ = batch; }
    void SetResourceProbe(TResourceProbe probe) { probe_ = std::move(probe); }

    // A newer program set was found centrally and the update daemon started: the menu closes.
    bool ProgramUpdatePending() const { return programUpdatePending_; }

    std::vector<std::unique_ptr<TModule>>& Modules() { return modules_; }
    TModule* Find(const std::string& key);

    bool RequestModule(const std::string& key, const std::string& menuChoice) {
        return StartModule(key, menuChoice);
    }
    bool StartModule(const std::string& key, const std::string& menuChoice);
    // Message 3023 from a module: state and window.
    void KvMenuMsg(int64_t state, ipc::WindowId window);
    // A launched module's "ready" (process id, main window) and its word that its start waits.
    void ModuleReady(int64_t pid, ipc::WindowId window);
    void ModuleStillStarting(int64_t pid);
    // A module whose process has ended counts as closed, whatever its state; its process is
    // reaped. A launched module silent beyond its start's time-out is asked to end, and killed
    // when it does not.
    void PollModules();
    // Asks every module to close; one still starting has no window to ask and gets SIGTERM.
    void CloseAllModules();
    // Asks every running module to close and waits for its process to end (at most waitMs in
    // all); the lock of each module whose process has ended goes, a module still running keeps
    // its own.
    void CloseAllAndWait(int waitMs);
    // A second menu was started: each visible module of the suite is asked to come forward;
    // false when there is none.
    bool BringModulesForward();
    // The first module that is starting, in front, resident, or closed but still at work on its
    // files; null when none is.
    const TModule* RunningModule() const;
    // The first running module (as RunningModule counts them) at work on the member, as its latest
    // start file names it or before it was shown again on another (Windows-1252, case does not
    // count, as in the lock register); null when none is.
    const TModule* ModuleOnMember(std::string_view memberNo) const;

    virtual void WriteStartFile(const TModule& module);
    std::string StartFilePath(const std::string& key) const;

private:
    // The resource checks before a launch; false when the user declines to start.
    bool ResourcesAccepted(TModule& module);
    // Starts the module's program; its start goes on from the menu's event loop (PollModules,
    // ModuleReady). False, after the box, when the program cannot be started.
    bool Launch(TModule& module);
    // The launched module whose process has the id and whose "ready" is awaited; null for none.
    TModule* Launching(int64_t pid);
    // A launched module before its "ready": its end, its time-out, the next look at it.
    void FollowStart(TModule& module);
    void StartEnded(TModule& module);
    // A module that was ended for its start's time-out without leaving a stop file of the failure
    // gets one, so that the menu's record of the start is the same however the module ended.
    void RecordTimedOutStart(const TModule& module);
    // PollModules runs again at due, or sooner when another look is due sooner.
    void LookAgainAt(std::chrono::steady_clock::time_point due);
    // The close request, or SIGTERM to a module still starting.
    void AskToClose(TModule& module);
    bool SendMsg(TModule& module, int request);
    std::unique_ptr<TAdgang> MakeLock(const TModule& module, const std::string& memberNo) const;
    // Every lock the module holds goes.
    void RemoveLock(TModule& module);
    // A resident module shown again on memberNo holds that member's lock too, taken as a start
    // takes it; false, after saying so, when another user's lock stands in its way.
    bool LockForMember(TModule& module, const std::string& memberNo);
    // The information that a lock of another user refuses the module.
    void SayLocked(const TModule& module);
    void HandleIsVisible(TModule& module);
    void HandleChange(TModule& module);
    void HandleHasClosed(TModule& module);
    // What follows a module's close once its process has ended (or it had none).
    void FinishClosed(TModule& module);
    // A module whose process has ended: its lock goes and the process is reaped (its exit status
    // stays readable).
    void Forget(TModule& module);
    void StartNext(const std::string& key, const std::string& menuChoice);

    ipc::Endpoint& window_;
    ODBCdbCl* menuDb_;
    TMenuWindowHooks hooks_;
    std::vector<std::unique_ptr<TModule>> modules_;
    const TMEBruger* user_ = nullptr;
    const TMEMedlem* member_ = nullptr;
    TMenuPlacement placement_;
    bool closeMenuAfter_ = false;
    int delayNextModule_ = 0;
    std::string nextModule_, nextMenuChoice_, closingModule_;
    char dataDrive_ = 'C', programDrive_ = 'C';
    int readyTimeoutMs_ = 60000;
    int endGraceMs_ = 5000;
    std::optional<std::chrono::steady_clock::time_point> lookAgain_;
    bool batch_ = false;
    TResourceProbe probe_ = SystemResources();
    bool programUpdatePending_ = false;
};

} // namespace kv
