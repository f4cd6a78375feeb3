/*
 * Starts programs with fork and exec, or through the shell, and gathers what they print and how
 * they end. RunChild is RunPreparedChild with no preparation: the child's two outputs, and the
 * reason when its preparation fails, come back through three pipes that the parent drains before
 * it waits for the exit. RunShell reads one joined stream from popen instead. When a pipe, the
 * fork or popen fails, the caller gets a ChildResult still at its defaults, with ExitCode -1.
 */
#include "testing/child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

// Reads both pipes until each is closed, so that neither fills while the child writes the other.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        // No timeout: this blocks until a pipe has data or is closed.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe closed with nothing left in it can report POLLHUP without POLLIN; unless that
            // led to a read, the end would go unseen and the loop would spin.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips an entry with a negative descriptor, so the other pipe keeps its
                // index and its sink.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& env) {
    return RunPreparedChild(program, arguments, env, nullptr, {});
}

ChildResult RunPreparedChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             ChildPreparation prepare, const std::filesystem::path& place) {
    ChildResult result;
    int outPipe[2], errPipe[2];
    // O_CLOEXEC closes the original pipe ends at exec, while the copies dup2 makes on 1 and 2 do
    // not inherit the flag and stay open for the program.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    // Why the preparation failed, from the child; closed unread by the program's exec.
    int whyPipe[2];
    if (::pipe2(whyPipe, O_CLOEXEC) != 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        return result;
    }
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change from here on.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Runs with the outputs redirected and env applied, still in the child alone.
        if (prepare != nullptr) {
            const std::string why = prepare(place);
            if (!why.empty()) {
                [[maybe_unused]] const ssize_t n = ::write(whyPipe[1], why.data(), why.size());
                ::_exit(127);
            }
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ::close(whyPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::close(whyPipe[0]);
        return result;
    }
    // The reads end only when no process holds a write end, hence the parent's own copies are
    // closed first.
    ReadBoth(outPipe[0], errPipe[0], result.Out, result.Err);
    std::string why;
    char buffer[512];
    for (ssize_t n; (n = ::read(whyPipe[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, static_cast<size_t>(n));
    ::close(whyPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A reason outranks the status: the child left with 127, yet ExitCode stays -1.
    if (!why.empty()) {
        result.NotRun = why;
        return result;
    }
    if (WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}

// The newline before the closing brace ends the last command, so the list needs no semicolon of
// its own.
ChildResult RunShell(const std::string& command) {
    ChildResult result;
    // The group makes the joining hold for every command of a list, not only the last.
    FILE* pipe = ::popen(("{ " + command + "\n} 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace kvtest
