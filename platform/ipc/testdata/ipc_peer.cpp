// The peer of the message layer's tests.
//   ipc_peer serve <starter> [caption]   ready to starter, then answers until told to exit
//   ipc_peer silent                      opens a window and never reports ready
//   ipc_peer exit <code>                 ends at once
//   ipc_peer lock <name> <starter>       holds the named mutex; ready's lParam says whether it got it
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/named_mutex.h"

using namespace kv::ipc;

namespace {

// Posted 200 ends the peer with exit code wParam; posted 201 is echoed to its sender as 202.
[[noreturn]] void Serve(Endpoint& window) {
    for (;;) {
        pollfd fd{window.WatchFd(), POLLIN, 0};
        ::poll(&fd, 1, 1000);
        window.Pump();
        while (auto m = window.TakePosted()) {
            if (m->msg == 200)
                std::exit(static_cast<int>(m->wParam));
            if (m->msg == 201)
                window.Post(m->sender, 202, m->wParam, m->lParam);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit")
        return std::atoi(argv[2]);
    if (mode == "silent") {
        Endpoint window("silent");
        Serve(window);
    }
    if (mode == "lock") {
        NamedMutex mutex(argv[2]);
        Endpoint window("lock");
        window.Post(std::atoi(argv[3]), ReadyMessage, ::getpid(), mutex.TryLock() ? 1 : 0);
        Serve(window);
    }
    if (mode == "serve") {
        Endpoint window(argc > 3 ? argv[3] : "peer");
        // 100: twice wParam. 101: asks the sender (102) and adds 1. 103: answers after 3 s.
        // Copy-data (74): the byte count plus dwData.
        window.SetSendHandler([&window](const Message& m) -> int64_t {
            switch (m.msg) {
            case 100:
                return m.wParam * 2;
            case 101: {
                Message ask;
                ask.msg = 102;
                ask.wParam = m.wParam;
                const auto r = window.Send(m.sender, ask, 10000);
                return r.Ok() ? r.reply + 1 : -1;
            }
            case 103:
                ::sleep(3);
                return 0;
            case 74:
                return static_cast<int64_t>(m.data.size() + m.dwData);
            default:
                return 0;
            }
        });
        window.Post(std::atoi(argv[2]), ReadyMessage, ::getpid(), window.Id());
        Serve(window);
    }
    return 2;
}
