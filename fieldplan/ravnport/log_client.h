// The log client of Ravnport: trace lines (name, text) to the log server "ZM.Logger", a window of
// the message layer. A running server is found by its caption; else the program the setting names
// is started; without either nothing is logged, after one box per process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ipc/ipc_folder.h"

namespace kv {

namespace ipc {
class ChildProcess;
class Endpoint;
} // namespace ipc

inline constexpr const char* LogServerCaption = "ZM.Logger";
// The copy-data tag of a log line: name, a unit separator, text (UTF-8).
inline constexpr unsigned LogLineTag = 0x5A4D4C47; // "ZMLG"
inline constexpr char LogLineSeparator = '\x1f';

class TLogClient {
public:
    TLogClient();
    ~TLogClient();
    TLogClient(const TLogClient&) = delete;
    TLogClient& operator=(const TLogClient&) = delete;

    void SetLogOn(bool on) { logOn_ = on; }
    bool LogOn() const { return logOn_; }
    void SetLogLevel(int level) { logLevel_ = level; }
    int LogLevel() const { return logLevel_; }

    // One line to the server. A server lost on the way is looked up (or started) once more and
    // the line sent again; when that fails too the line is dropped.
    void LogMsg(const std::string& name, const std::string& text);
    // "Starter <what>" from level 1; "Parametre" with params from level 2.
    void LogStart(const std::string& name, const std::string& what,
                  const std::optional<std::string>& params = std::nullopt);
    void LogLeave(const std::string& name, const std::string& what);

    // The server program and its arguments to start when none runs; empty: none is started.
    std::function<std::vector<std::string>()> ServerCommand;
    // The box shown the first time no server can be had (text already translated).
    std::function<void(const std::string& text)> NoServerBox;

private:
    bool EnsureLogServer();
    bool Send(const std::string& name, const std::string& text);

    bool logOn_ = true;
    int logLevel_ = 0;
    bool serverMessageShown_ = false;
    ipc::WindowId server_ = 0;
    std::unique_ptr<ipc::Endpoint> own_;
    std::unique_ptr<ipc::ChildProcess> started_;
};

} // namespace kv
