// Mendkit's answer to an exception that reached the event loop: the framework programs' box, and
// an error that is not a warning ends Mendkit with a non-zero exit code.
#pragma once

#include <exception>
#include <functional>

namespace kv {

class TKvRepair;

// Bound to the application's exception event while it lives; the previous binding comes back.
class TExceptionHandler {
public:
    explicit TExceptionHandler(TKvRepair& form);
    ~TExceptionHandler();
    TExceptionHandler(const TExceptionHandler&) = delete;
    TExceptionHandler& operator=(const TExceptionHandler&) = delete;

private:
    std::function<void(std::exception_ptr)> previous_;
};

} // namespace kv
