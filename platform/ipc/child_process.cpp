// Child processes of the suite's programs: posix_spawn, pidfd, waitpid.
#include "platform/ipc/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/platform_errors.h"
#include "platform/spawn_descriptors.h"

// Handed to posix_spawn, so a child starts with the environment this process has at that moment.
extern char** environ;

namespace kv::ipc {

namespace {

// Children whose object went while they still ran.
std::mutex orphansMutex;
// Built on first use. Both callers hold orphansMutex while they use the list, and any new caller
// must too.
std::vector<int>& Orphans() {
    static std::vector<int> pids;
    return pids;
}

// WNOHANG keeps this from blocking on a child that still runs: waitpid then gives 0 and the pid
// stays listed. ECHILD means that there is nothing left to reap, so that pid is dropped as well.
void ReapOrphans() {
    std::lock_guard lock(orphansMutex);
    auto& pids = Orphans();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        const pid_t r = ::waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = pids.erase(it);
        else
            ++it;
    }
}

// A child that calls exit(3) gives exited with code 3; one ended by SIGTERM gives exited false and
// signal 15.
ExitStatus FromWaitStatus(int status) {
    ExitStatus s;
    if (WIFEXITED(status)) {
        s.exited = true;
        s.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        s.signal = WTERMSIG(status);
    }
    return s;
}

} // namespace

std::string ExitStatus::Describe() const {
    if (exited)
        return "afsluttet med kode " + std::to_string(code);
    return "stoppet af signal " + std::to_string(signal);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<int>& passed) {
    ReapOrphans();
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, so all must be complete before the first is taken
    // and must outlive the spawn.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const TSpawnDescriptors descriptors(passed);
    // posix_spawn returns the error number instead of setting errno.
    const int error = ::posix_spawn(&pid, program.c_str(), descriptors.Actions(), nullptr, argv.data(), environ);
    if (error != 0)
        throw EInOutError("Programmet " + program + " kan ikke startes: " + std::strerror(error), error);
    pid_ = pid;
    // The child cannot have been reaped yet, so pid_ still means this child even if it has already
    // ended. On failure pidFd_ is -1 and WaitForExit falls back to short sleeps.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    // The child is not killed. Its pid moves to the orphans only if it has not been reaped here.
    if (!Poll()) {
        std::lock_guard lock(orphansMutex);
        Orphans().push_back(pid_);
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
}

// The system hands out an exit status once, so it is kept in status_ and later calls return it
// without another waitpid.
const std::optional<ExitStatus>& ChildProcess::Poll() {
    if (status_ || pid_ <= 0)
        return status_;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_)
        status_ = FromWaitStatus(status);
    return status_;
}

const std::optional<ExitStatus>& ChildProcess::WaitForExit(int timeoutMs) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (Poll())
            return status_;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative: from 1.9 s to 3.1 s gives 2000 - 800 = 1200 ms.
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs)
            return status_;
        const int wait = static_cast<int>(std::min<long>(timeoutMs - elapsed, 100));
        if (pidFd_ >= 0) {
            pollfd fd{pidFd_, POLLIN, 0};
            ::poll(&fd, 1, wait);
        } else {
            ::poll(nullptr, 0, std::min(wait, 10));
        }
    }
}

void ChildProcess::Kill(int signal) {
    // Once the child is reaped its pid may belong to another process, so no signal goes out then.
    // A child that ends just after the poll is still unreaped and keeps its number.
    if (!Poll())
        ::kill(pid_, signal);
}

ReadyOutcome WaitForReady(Endpoint& starter, ChildProcess& child, int timeoutMs) {
    ReadyOutcome outcome;
    const int pid = child.Pid();
    // Matching on the pid leaves the "ready" of another child in the queue for its own wait.
    const auto ready =
        starter.WaitForPosted([pid](const Message& m) { return m.msg == ReadyMessage && m.wParam == pid; },
                              timeoutMs, [&child] { return !child.Running(); }, child.ExitFd());
    if (ready) {
        outcome.result = ReadyResult::Ready;
        outcome.window = static_cast<WindowId>(ready->lParam);
    } else {
        // Asked afresh, so a child that ended just as the time ran out counts as Exited.
        outcome.result = child.Running() ? ReadyResult::Timeout : ReadyResult::Exited;
    }
    return outcome;
}

} // namespace kv::ipc
