// The start-up call list of the framework: the procedures that translate the fixed texts.
#include "framework/core/text_init_procs.h"

#include <vector>

namespace kv {

namespace {
std::vector<TextInitProc>& Procs() {
    static std::vector<TextInitProc> procs;
    return procs;
}
} // namespace

void RegisterTextInitProc(TextInitProc proc) {
    Procs().push_back(proc);
}

void CallTextInitProcs() {
    for (TextInitProc proc : Procs())
        proc();
}

} // namespace kv
