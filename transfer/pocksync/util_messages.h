// How the synchroniser's helpers tell the user something: one hook, which the program fills with
// its message box (by default the text goes to stderr).
#pragma once

#include <functional>
#include <string>

namespace kv::pocksync {

using TUtilMessageBox = std::function<void(const std::string& text)>;

// Shows the text (UTF-8) through the hook in force.
void ShowUtilMessage(const std::string& text);

// The hook is box while the object lives; the one before it is put back after.
class TUtilMessageHook {
public:
    explicit TUtilMessageHook(TUtilMessageBox box);
    ~TUtilMessageHook();
    TUtilMessageHook(const TUtilMessageHook&) = delete;
    TUtilMessageHook& operator=(const TUtilMessageHook&) = delete;

private:
    TUtilMessageBox previous_;
};

} // namespace kv::pocksync
