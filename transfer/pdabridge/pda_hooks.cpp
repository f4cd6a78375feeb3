// The library's one set of host hooks.
#include "transfer/pdabridge/pda_hooks.h"

#include <utility>

#include "datalayer/normbuffers/norm_env.h"

namespace kv {

// Keeps a single shared set of hooks, made on first call; PdaLog and PdaBox look it up each time,
// so a TPdaHooksScope takes effect at once.
TPdaHooks& PdaHooks() {
    static TPdaHooks hooks;
    return hooks;
}

void PdaLog(const std::string& text, int level) {
    if (PdaHooks().Log)
        PdaHooks().Log(text, level);
}

int PdaBox(const std::string& caption, const std::string& text, const std::string& button1,
           const std::string& button2) {
    if (!PdaHooks().Box)
        return 1;
    return PdaHooks().Box(caption, text, button1, button2);
}

void PdaErrorBox(const std::string& text) {
    const std::string translated = NormEnv().Tr(text);
    PdaLog(translated, 100);
    PdaBox("PDA -> Zuzi", translated, "Ok");
}

TPdaHooksScope::TPdaHooksScope(TPdaHooks hooks) : saved_(std::exchange(PdaHooks(), std::move(hooks))) {}

// Nested scopes must end in reverse order, or a set that was already replaced comes back.
TPdaHooksScope::~TPdaHooksScope() {
    PdaHooks() = std::move(saved_);
}

} // namespace kv
