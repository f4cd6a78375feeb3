// SIGTERM through a pipe: the handler only writes a byte, the event loop does the rest.
#include "transfer/pocksync/forms/session_end.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace kv::pocksync {

namespace {

int endPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(endPipe[1], &byte, 1);
}

} // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent) {
    if (::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe SIGTERM ends the program as before
    notifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(endPipe[0], &byte, 1) == 1) {
        }
        emit Ended();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TSessionEnd::~TSessionEnd() {
    if (notifier_ == nullptr)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::close(endPipe[0]);
    ::close(endPipe[1]);
    endPipe[0] = endPipe[1] = -1;
}

} // namespace kv::pocksync
