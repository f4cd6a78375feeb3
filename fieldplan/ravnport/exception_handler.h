// Ravnport's answer to an exception that reached the event loop: the line "*** Fejl (<component>)***"
// with the message to the log server, then the framework programs' box; an error that is not a
// warning ends Ravnport with a non-zero exit code.
#pragma once

#include <exception>
#include <functional>

namespace kv {

class TLogClient;
class TmfrMarkHoved;

// Bound to the application's exception event while it lives; the previous binding comes back.
class TExceptionHandler {
public:
    TExceptionHandler(TmfrMarkHoved& form, TLogClient& log);
    ~TExceptionHandler();
    TExceptionHandler(const TExceptionHandler&) = delete;
    TExceptionHandler& operator=(const TExceptionHandler&) = delete;

private:
    std::function<void(std::exception_ptr)> previous_;
};

} // namespace kv
