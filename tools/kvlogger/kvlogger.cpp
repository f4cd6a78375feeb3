// kvlogger: the log server "ZM.Logger" for Ravnport's tests and use. Appends each line it is sent
// as "<name>\t<text>" (UTF-8, CR LF) to the file of its first argument; "--lines N" ends it after
// N lines (a server that goes away), otherwise it runs until it is sent WM_CLOSE.
#include <cstdlib>
#include <fstream>
#include <string>

#include "fieldplan/ravnport/log_client.h"
#include "platform/ipc/ipc_endpoint.h"

namespace {
constexpr int32_t WmClose = 0x0010;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string file = argv[1];
    long remaining = -1;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--lines")
            remaining = std::atol(argv[i + 1]);
    kv::ipc::Endpoint window(kv::LogServerCaption);
    window.SetSendHandler([&](const kv::ipc::Message& message) -> int64_t {
        if (!message.hasData || message.dwData != kv::LogLineTag)
            return 0;
        std::string line = message.data;
        const auto separator = line.find(kv::LogLineSeparator);
        if (separator != std::string::npos)
            line[separator] = '\t';
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << line << "\r\n";
        if (remaining > 0)
            --remaining;
        return out.good() ? 1 : 0;
    });
    while (remaining != 0) {
        auto message = window.WaitForPosted([](const kv::ipc::Message& m) { return m.msg == WmClose; }, 200);
        if (message)
            break;
    }
    return 0;
}
