// The helpers' message hook.
#include "transfer/pocksync/util_messages.h"

#include <iostream>
#include <utility>

namespace kv::pocksync {

namespace {

// One message box serves the whole process, held in a static that starts empty. Scoped hook
// objects swap it in and out, so nested ones must end in reverse order.
TUtilMessageBox& Hook() {
    static TUtilMessageBox hook;
    return hook;
}

} // namespace

void ShowUtilMessage(const std::string& text) {
    if (Hook())
        Hook()(text);
    else
        std::cerr << text << '\n';
}

TUtilMessageHook::TUtilMessageHook(TUtilMessageBox box) : previous_(std::exchange(Hook(), std::move(box))) {}

TUtilMessageHook::~TUtilMessageHook() {
    Hook() = std::move(previous_);
}

} // namespace kv::pocksync
