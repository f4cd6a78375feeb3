// The fatal-exit box: a start check that cannot go on shows its text and ends the process with a
// non-zero exit code. One hook, which tests replace.
#pragma once

#include <functional>
#include <string>

namespace kv {

// Exit code of a program whose start failed.
inline constexpr int FailedStartExitCode = 1;

// Shows text (in batch mode only to the batch log) and ends the process with code. A hook that
// returns does not stop the end.
[[noreturn]] void FatalExit(const std::string& text, int code = FailedStartExitCode);

// Ends the process with code after the batch log's end line; the end of a failed start. A hook in
// place is called first, with an empty text.
[[noreturn]] void EndProcess(int code);

// Puts another fatal-exit box in place while it lives (tests: one that records and throws).
class TFatalExitHook {
public:
    explicit TFatalExitHook(std::function<void(const std::string& text, int code)> hook);
    ~TFatalExitHook();
    TFatalExitHook(const TFatalExitHook&) = delete;
    TFatalExitHook& operator=(const TFatalExitHook&) = delete;

private:
    std::function<void(const std::string&, int)> previous_;
};

} // namespace kv
