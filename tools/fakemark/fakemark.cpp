// fakemark: the field program as Startfelt sees it, for the tests. Started as "mark -C ~<fd>", it
// opens its window "Zuzi", then follows the script in $FAKEMARK_SCRIPT, one command a line:
//   log <text>     appends the line to ~/batch.log (CR LF)
//   signal         signals the event (writes a byte to fd)
//   wait <ms>      sleeps
//   exit <code>    the exit code (0 unless given)
//   stay           after the script, waits for WM_CLOSE instead of ending
//   ignoreclose    with stay: WM_CLOSE is ignored (the process must be killed)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/ipc/ipc_endpoint.h"
#include "platform/win_path.h"

namespace {
constexpr int32_t WmClose = 0x0010;
}

int main(int argc, char** argv) {
    int eventFd = -1;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "-C" && argv[i + 1][0] == '~')
            eventFd = std::atoi(argv[i + 1] + 1);
    kv::ipc::Endpoint window("Zuzi");
    int exitCode = 0;
    bool stay = false, ignoreClose = false;
    const char* script = std::getenv("FAKEMARK_SCRIPT");
    std::ifstream in(script ? script : "");
    for (std::string line; std::getline(in, line);) {
        std::string command = line.substr(0, line.find(' '));
        std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
        if (command == "log") {
            std::ofstream(kv::HomeFolder() / "batch.log", std::ios::binary | std::ios::app) << rest << "\r\n";
        } else if (command == "signal" && eventFd >= 0) {
            (void)!::write(eventFd, "1", 1);
        } else if (command == "wait") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        } else if (command == "exit") {
            exitCode = std::atoi(rest.c_str());
        } else if (command == "stay") {
            stay = true;
        } else if (command == "ignoreclose") {
            ignoreClose = true;
        }
    }
    while (stay) {
        auto message =
            window.WaitForPosted([](const kv::ipc::Message& m) { return m.msg == WmClose; }, 60000);
        if (message && !ignoreClose)
            break;
    }
    return exitCode;
}
