// Default message hooks: until the framework plugs in its boxes, texts go to stderr.
#include "datalayer/general/user_message_hooks.h"

#include <iostream>

#include "datalayer/general/kv_exceptions.h"

namespace kv {

namespace {

// Routes errors, warnings and log lines through one replaceable set of callbacks. MessageHooks
// returns a reference to a static built from StderrHooks on first use, so an assignment through it
// takes effect for the whole process. KvError returns to its caller, while KvSysError ends by
// throwing.
UserMessageHooks StderrHooks() {
    UserMessageHooks hooks;
    hooks.error = [](const std::string& text) { std::cerr << "Fejl: " << text << '\n'; };
    hooks.warning = [](const std::string& caption, const std::string& text) {
        std::cerr << caption << ": " << text << '\n';
    };
    hooks.log = [](const std::string& line) { std::cerr << line << '\n'; };
    return hooks;
}

} // namespace

UserMessageHooks& MessageHooks() {
    static UserMessageHooks hooks = StderrHooks();
    return hooks;
}

void ResetMessageHooks() { MessageHooks() = StderrHooks(); }

void KvError(const std::string& text) {
    // A hook may be empty; calling an empty std::function would throw bad_function_call.
    if (MessageHooks().error)
        MessageHooks().error(text);
}

void KvSysError(const std::string& text) {
    if (MessageHooks().log)
        MessageHooks().log(text);
    // Thrown whether or not a log hook is set, as the function must not return.
    throw EKvFatalErr(text);
}

} // namespace kv
