// A stand-in for the menu program in the module tests: a window "Korvane - MENU" served by a
// thread of its own, so that a module in the same process can wait for its answers. It answers
// the copy-data calls as the menu does, records what is posted to it, and sends requests.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/ipc_endpoint.h"

namespace kvtest {

class TestMenu {
public:
    struct Options {
        int64_t okTilStartReply = 1; // the answer to function 1 (0: busy)
        int64_t popUpReply = 1;      // the answer to function 2 (1: taken, result posted later)
        int64_t popUpResult = 1;     // KV_BASISMSG's lParam for function 2
        bool postPopUpResult = true; // false: takes the call and never answers it
        int answerDelayMs = 0;       // before each copy-data answer
        int popUpResultDelayMs = 0;  // before the result of function 2 is posted
    };

    // A copy-data call as the menu received it.
    struct Call {
        int64_t wParam = 0;
        uint64_t dwData = 0;
        std::string data;
    };

    explicit TestMenu(Options options, const std::string& caption = "Korvane - MENU",
                      kv::ipc::WindowId id = 0);
    TestMenu() : TestMenu(Options{}) {}
    // Closes the window.
    ~TestMenu();
    TestMenu(const TestMenu&) = delete;
    TestMenu& operator=(const TestMenu&) = delete;

    kv::ipc::WindowId Id() const { return id_; }
    // Closes the window now: the menu has gone.
    void Close();

    std::vector<Call> Calls();
    std::vector<kv::ipc::Message> Posted();
    // Waits at most timeoutMs for a posted message that matches and has not been waited for.
    std::optional<kv::ipc::Message> WaitForPosted(const std::function<bool(const kv::ipc::Message&)>& match,
                                                  int timeoutMs);
    // Waits for the state report KV_MENUMSG wParam state.
    bool WaitForState(int state, int timeoutMs);
    // Sends from the menu's window (on its thread).
    kv::ipc::SendResult Send(kv::ipc::WindowId target, int msg, int64_t wParam, int64_t lParam,
                             int timeoutMs);
    bool Post(kv::ipc::WindowId target, int msg, int64_t wParam, int64_t lParam);

private:
    void Run();
    int64_t AnswerCall(const kv::ipc::Message& message);
    // Runs job on the menu's thread and waits for it.
    void OnThread(std::function<void(kv::ipc::Endpoint&)> job);

    Options options_;
    kv::ipc::WindowId id_ = 0;
    std::unique_ptr<kv::ipc::Endpoint> window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    std::vector<kv::ipc::Message> posted_;
    std::size_t waitedUpTo_ = 0;
    std::vector<uint64_t> pendingResults_;
    std::deque<std::function<void(kv::ipc::Endpoint&)>> jobs_;
    int wakeFd_ = -1;
    bool stop_ = false;
    std::thread thread_;
};

// Writes the start file's keys and seals it: entries are {section, key, value}.
struct StartFileEntry {
    std::string section;
    std::string key;
    std::string value;
};
void WriteSealedStartFile(const std::string& nativePath, const std::vector<StartFileEntry>& entries);

} // namespace kvtest
