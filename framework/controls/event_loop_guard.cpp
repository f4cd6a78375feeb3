// The boundary where Qt calls the framework: exceptions go to the application's handler.
#include "framework/controls/event_loop_guard.h"

#include "framework/controls/framework_hooks.h"

namespace kv {

void HandleApplicationException(std::exception_ptr error) {
    if (FrameworkHooks().applicationException)
        FrameworkHooks().applicationException(error);
}

bool RunFromEventLoop(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return false;
    }
}

bool AskFromEventLoop(const std::function<bool()>& question) {
    bool answer = false;
    RunFromEventLoop([&] { answer = question(); });
    return answer;
}

} // namespace kv
