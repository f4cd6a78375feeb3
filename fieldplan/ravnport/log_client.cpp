// The log client of Ravnport.
#include "fieldplan/ravnport/log_client.h"

#include <chrono>
#include <thread>

#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Delivers trace lines as copy-data messages to a window found by its caption, and starts a server
// program when no such window exists. LogStart and LogLeave filter by level and pass on to LogMsg,
// which checks the on switch, lets EnsureLogServer settle server_ and then calls Send. server_
// caches the window, 0 meaning none. Send needs EnsureLogServer to have returned true just before,
// as that is what guarantees own_ exists.
constexpr int32_t WmCopyData = 0x004A;
constexpr int SendTimeoutMs = 5000;
// How long a started server may take to open its window.
constexpr int ServerStartMs = 5000;

} // namespace

TLogClient::TLogClient() = default;
TLogClient::~TLogClient() = default;

bool TLogClient::EnsureLogServer() {
    if (server_ != 0 && ipc::WindowExists(server_))
        return true;
    server_ = 0;
    try {
        server_ = ipc::FindWindowByCaption(LogServerCaption);
        if (server_ == 0 && ServerCommand) {
            const std::vector<std::string> command = ServerCommand();
            if (!command.empty()) {
                started_ = std::make_unique<ipc::ChildProcess>(
                    command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(ServerStartMs);
                // Ends when the window appears, the process dies or 5000 ms have passed, so a
                // program that fails at once does not hold the caller for the full wait.
                while (server_ == 0 && started_->Running() && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    server_ = ipc::FindWindowByCaption(LogServerCaption);
                }
            }
        }
        if (server_ != 0 && !own_)
            own_ = std::make_unique<ipc::Endpoint>("Ravnport logklient");
    } catch (const std::exception&) {
        // As the attach and create of the server: any failure means no server.
        server_ = 0;
    }
    if (server_ != 0)
        return true;
    // The flag is never reset: later lines still try the look-up and the start, but fail without a
    // box.
    if (!serverMessageShown_) {
        serverMessageShown_ = true;
        if (NoServerBox)
            NoServerBox("Kunne ikke starte Logserver. Logging kan ikke udføres");
    }
    return false;
}

bool TLogClient::Send(const std::string& name, const std::string& text) {
    ipc::Message message;
    message.msg = WmCopyData;
    message.hasData = true;
    message.dwData = LogLineTag;
    message.data = name + LogLineSeparator + text;
    // The cut takes bytes off the end, so an overlong line loses text before it loses any of its
    // name.
    if (message.data.size() > ipc::MaxMessageData)
        message.data.resize(ipc::MaxMessageData);
    return own_->Send(server_, message, SendTimeoutMs).Ok();
}

void TLogClient::LogMsg(const std::string& name, const std::string& text) {
    if (!logOn_ || !EnsureLogServer())
        return;
    if (Send(name, text))
        return;
    // The server went away: one fresh look-up and one more send; a second failure drops the line.
    server_ = 0;
    if (EnsureLogServer())
        Send(name, text);
}

void TLogClient::LogStart(const std::string& name, const std::string& what,
                          const std::optional<std::string>& params) {
    if (logLevel_ > 0)
        LogMsg(name, "Starter " + what);
    // Level 2 without params sends the start line alone; an empty string still counts as params.
    if (logLevel_ > 1 && params)
        LogMsg("Parametre", *params);
}

void TLogClient::LogLeave(const std::string& name, const std::string& what) {
    if (logLevel_ > 0)
        LogMsg(name, "Forlader " + what);
}

} // namespace kv
