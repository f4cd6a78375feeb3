// The update daemon's double: opens its window, tells its starter (the parent process, whose
// window has the process's id) that it is ready, and writes every message sent to it, one
// "msg wParam lParam" line each, to KORVANE_DAEMON_OUT once message 1029 has come (or after 30 s).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"

int main() {
    const char* out = std::getenv("KORVANE_DAEMON_OUT");
    kv::ipc::Endpoint window("Korvane opdatering");
    std::string received;
    bool done = false;
    window.SetSendHandler([&](const kv::ipc::Message& m) -> int64_t {
        received +=
            std::to_string(m.msg) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam) + "\n";
        done = done || m.msg == 1029;
        return 0;
    });
    window.Post(static_cast<kv::ipc::WindowId>(::getppid()), kv::ipc::ReadyMessage, ::getpid(), window.Id());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until)
        window.WaitForPosted([](const kv::ipc::Message&) { return false; }, 100, [&] { return done; });
    if (out != nullptr) {
        // Written whole before it appears, so that the test never reads half a record.
        const std::string temporary = std::string(out) + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary);
            file << received;
        }
        std::rename(temporary.c_str(), out);
    }
    return done ? 0 : 1;
}
