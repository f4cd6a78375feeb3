// The handler only notes the signal and writes a byte to a pipe; the program acts on it at its
// own pace.
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

namespace kv {

namespace {

constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t received = 0;
int wakePipe[2] = {-1, -1};
struct sigaction before[std::size(Caught)];

void OnSignal(int signal) {
    received = signal;
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    }
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    received = 0;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1; // the flag alone still tells
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : Caught)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Caught); ++i) {
        ::sigaction(Caught[i], nullptr, &before[i]);
        // A signal the starter ignores (nohup) stays ignored.
        if (before[i].sa_handler != SIG_IGN)
            ::sigaction(Caught[i], &action, nullptr);
    }
}

TTerminationSignals::~TTerminationSignals() {
    for (std::size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], &before[i], nullptr);
    for (int& fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int TTerminationSignals::Received() {
    return received;
}

int TTerminationSignals::WakeFd() const {
    return wakePipe[0];
}

void TTerminationSignals::Drain() const {
    char byte = 0;
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], &byte, 1) == 1) {
    }
}

std::string SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace kv
