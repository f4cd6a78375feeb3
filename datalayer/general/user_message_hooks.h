// How the general library and the suite paths reach the user before the framework's message
// boxes exist: narrow hooks with plain defaults (stderr), which the framework replaces at start.
#pragma once

#include <functional>
#include <string>

namespace kv {

struct UserMessageHooks {
    // An error box (KvError): the text is already translated.
    std::function<void(const std::string& text)> error;
    // A warning box with its own caption.
    std::function<void(const std::string& caption, const std::string& text)> warning;
    // A line for the program's log (KvSysError logs before it raises).
    std::function<void(const std::string& line)> log;
};

// The hooks in force; each defaults to writing the text to stderr.
UserMessageHooks& MessageHooks();
// Puts the stderr defaults back (tests).
void ResetMessageHooks();

// Shows the error box through the hook.
void KvError(const std::string& text);
// Logs the text and raises EKvFatalErr with it.
[[noreturn]] void KvSysError(const std::string& text);

} // namespace kv
