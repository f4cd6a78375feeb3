// The fatal-exit box and the end of a failed start.
#include "framework/mainform/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"

namespace kv {

namespace {

std::function<void(const std::string&, int)>& Hook() {
    static std::function<void(const std::string&, int)> hook;
    return hook;
}

} // namespace

void EndProcess(int code) {
    if (Hook())
        Hook()("", code);
    try {
        FinishProgramSwitches();
    } catch (...) {
        // The batch log could not be written: the end still comes.
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void FatalExit(const std::string& text, int code) {
    if (Hook()) {
        Hook()(text, code);
        std::_Exit(code);
    }
    if (IsBatchMode()) {
        try {
            WriteBatchLog(text);
        } catch (...) {
        }
        std::fprintf(stderr, "%s\n", text.c_str());
    } else {
        KvError(text);
    }
    EndProcess(code);
}

TFatalExitHook::TFatalExitHook(std::function<void(const std::string&, int)> hook)
    : previous_(std::move(Hook())) {
    Hook() = std::move(hook);
}

TFatalExitHook::~TFatalExitHook() {
    Hook() = std::move(previous_);
}

} // namespace kv
