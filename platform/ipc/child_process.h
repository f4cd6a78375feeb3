// Starting another program of the suite: argv as given (no shell), its exit status once it ends,
// and the wait until its event loop runs ("ready", posted by the child to the starter's window).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ipc/ipc_endpoint.h"

namespace kv::ipc {

// The message a started program posts once its event loop runs: wParam its process id, lParam
// the id of its main window.
inline constexpr int32_t ReadyMessage = 0x7FF0;
// Posted by a started program whose start waits (for another program's files) before it can say
// "ready", at least every few seconds: wParam its process id, lParam its main window's id. The
// starter's time-out runs from the last one.
inline constexpr int32_t StillStartingMessage = 0x7FF1;

struct ExitStatus {
    bool exited = false; // ended by exit: code holds its exit code; else killed by signal
    int code = 0;
    int signal = 0;
    std::string Describe() const;
};

class ChildProcess {
public:
    // Starts program (a path) with args after argv[0], which is the program's path. It gets
    // standard input, output and error, and of the starter's other descriptors only those
    // passed. Raises kv::EInOutError (code = errno) when it cannot be started (missing, not
    // executable).
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<int>& passed = {});
    // A child still running when the object goes is reaped later by the next ChildProcess call
    // of this process, so that no zombie stays.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return pid_; }
    // Readable once the child has ended (-1 when the system has no process descriptors).
    int ExitFd() const { return pidFd_; }
    // Reaps the child when it has ended; its status then.
    const std::optional<ExitStatus>& Poll();
    bool Running() { return !Poll().has_value(); }
    // Waits at most timeoutMs for the child to end.
    const std::optional<ExitStatus>& WaitForExit(int timeoutMs);
    void Kill(int signal);

private:
    int pid_ = -1;
    int pidFd_ = -1;
    std::optional<ExitStatus> status_;
};

enum class ReadyResult { Ready, Exited, Timeout };

struct ReadyOutcome {
    ReadyResult result = ReadyResult::Timeout;
    WindowId window = 0; // the child's main window when ready
};

// Waits at most timeoutMs (60 000 ms for the menu) for the child's "ready" at starter, answering
// messages sent to starter meanwhile and queuing the rest; a child that ends first is reported
// (its status in child.Poll()).
ReadyOutcome WaitForReady(Endpoint& starter, ChildProcess& child, int timeoutMs);

} // namespace kv::ipc
