// The test menu's thread and its answers.
#include "framework/mainform/testmenu/test_menu.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "datalayer/general/crc32_seal.h"
#include "platform/ini_file.h"

namespace kvtest {

namespace {

constexpr int CopyData = 0x004A;
constexpr int BasisMsg = 3022;

} // namespace

// The id is copied out of the window because Close destroys the window, while Id() must go on
// answering. The thread starts last, once the wake descriptor and the send handler are in place,
// since Run uses the window and the descriptor from its first round.
TestMenu::TestMenu(Options options, const std::string& caption, kv::ipc::WindowId id)
    : options_(options), window_(std::make_unique<kv::ipc::Endpoint>(caption, id)) {
    id_ = window_->Id();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    window_->SetSendHandler([this](const kv::ipc::Message& m) { return AnswerCall(m); });
    thread_ = std::thread([this] { Run(); });
}

TestMenu::~TestMenu() {
    Close();
    ::close(wakeFd_);
}

// The first call does the work and a later one returns at stop_, so the destructor can follow an
// explicit Close. The window is freed after the join, because Run uses it without a lock until it
// returns.
void TestMenu::Close() {
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        stop_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    window_.reset();
}

// Each round runs the queued jobs, pumps the window, collects what was posted and then sends the
// results that are due. Jobs and Pump run without mutex_, as the send handler AnswerCall locks it
// itself and a std::mutex cannot be locked twice by one thread.
void TestMenu::Run() {
    for (;;) {
        pollfd fds[2] = {{window_->WatchFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        ::poll(fds, 2, 100);
        uint64_t value = 0;
        // Sets the event counter back to zero, or poll would return at once in every later round.
        // The descriptor is non-blocking, so the read also returns when the window or the timeout
        // ended the poll.
        [[maybe_unused]] auto n = ::read(wakeFd_, &value, sizeof value);
        std::deque<std::function<void(kv::ipc::Endpoint&)>> jobs;
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            jobs.swap(jobs_);
        }
        for (auto& job : jobs)
            job(*window_);
        window_->Pump();
        std::vector<uint64_t> results;
        {
            std::lock_guard lock(mutex_);
            while (auto m = window_->TakePosted())
                posted_.push_back(std::move(*m));
            results.swap(pendingResults_);
            changed_.notify_all();
        }
        // The result of an asynchronous call goes out after the call's answer, as the menu
        // posts it to itself first.
        if (!results.empty() && options_.popUpResultDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options_.popUpResultDelayMs));
        for (const uint64_t target : results)
            window_->Post(static_cast<kv::ipc::WindowId>(target), BasisMsg, 0, options_.popUpResult);
    }
}

// The delay comes before the lock, so a slow answer does not hold up Calls() or Posted(). Every
// call is recorded before it is checked, malformed ones too. The answer is -2 for another message,
// fewer than 4 bytes or an unknown function, and -1 for a known function with the wrong size.
int64_t TestMenu::AnswerCall(const kv::ipc::Message& message) {
    if (options_.answerDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.answerDelayMs));
    std::lock_guard lock(mutex_);
    calls_.push_back({message.wParam, message.dwData, message.data});
    changed_.notify_all();
    if (message.msg != CopyData || message.data.size() < 4)
        return -2;
    int32_t function = 0;
    std::memcpy(&function, message.data.data(), 4);
    if (function == 1)
        return message.data.size() == 8 ? options_.okTilStartReply : -1;
    if (function == 2) {
        if (message.data.size() != 156)
            return -1;
        // dwData is kept as the window id that Run posts the result to. Nothing is queued when the
        // reply is not 1, when the option is off or when wParam is -1.
        if (options_.popUpReply == 1 && options_.postPopUpResult && message.wParam != -1)
            pendingResults_.push_back(message.dwData);
        return options_.popUpReply;
    }
    return -2;
}

std::vector<TestMenu::Call> TestMenu::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<kv::ipc::Message> TestMenu::Posted() {
    std::lock_guard lock(mutex_);
    return posted_;
}

std::optional<kv::ipc::Message>
TestMenu::WaitForPosted(const std::function<bool(const kv::ipc::Message&)>& match, int timeoutMs) {
    // The lock is held while match runs, so match must not call a method of this object that locks
    // mutex_.
    std::unique_lock lock(mutex_);
    // The deadline is set once, so wake-ups for calls or for messages that do not match cannot
    // lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (std::size_t i = waitedUpTo_; i < posted_.size(); ++i) {
            if (match(posted_[i])) {
                // Messages before the match count as waited for too: with three posted and a match
                // at index 1, the next wait starts at index 2 and will not find index 0.
                waitedUpTo_ = i + 1;
                return posted_[i];
            }
        }
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Looks once more, since a message may have been stored between the timeout and the
            // moment the lock was taken again.
            for (std::size_t i = waitedUpTo_; i < posted_.size(); ++i)
                if (match(posted_[i])) {
                    waitedUpTo_ = i + 1;
                    return posted_[i];
                }
            return std::nullopt;
        }
    }
}

bool TestMenu::WaitForState(int state, int timeoutMs) {
    return WaitForPosted([state](const kv::ipc::Message& m) { return m.msg == 3023 && m.wParam == state; },
                         timeoutMs)
        .has_value();
}

// The queued job refers to this call's local variables, which is sound because the call does not
// return before done is set. It must come from another thread than the menu's, which would
// otherwise wait for itself, and while that thread still runs.
void TestMenu::OnThread(std::function<void(kv::ipc::Endpoint&)> job) {
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back([&](kv::ipc::Endpoint& window) {
            job(window);
            // Notifying under the lock keeps the waiting caller from returning, and so destroying
            // doneCv, before notify_all has finished.
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneCv.notify_all();
        });
    }
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
}

kv::ipc::SendResult TestMenu::Send(kv::ipc::WindowId target, int msg, int64_t wParam, int64_t lParam,
                                   int timeoutMs) {
    kv::ipc::SendResult result;
    OnThread([&](kv::ipc::Endpoint& window) {
        kv::ipc::Message m;
        m.msg = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        result = window.Send(target, m, timeoutMs);
    });
    return result;
}

bool TestMenu::Post(kv::ipc::WindowId target, int msg, int64_t wParam, int64_t lParam) {
    bool result = false;
    OnThread([&](kv::ipc::Endpoint& window) { result = window.Post(target, msg, wParam, lParam); });
    return result;
}

void WriteSealedStartFile(const std::string& nativePath, const std::vector<StartFileEntry>& entries) {
    kv::TIniFile ini(nativePath);
    for (const auto& e : entries)
        ini.WriteString(e.section, e.key, e.value);
    kv::WriteIniSeal(nativePath);
}

} // namespace kvtest
