// The process's norm-buffer environment.
#include "datalayer/normbuffers/norm_env.h"

#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

// Keeps the process's single environment object and translates texts through the layer's hook, or
// strips the prefix without one; a reset also resets the norm levels.
std::string TNormEnv::Tr(const std::string& text) const {
    if (Layer != nullptr && Layer->Translate)
        return Layer->Translate(text);
    return StripTranslationPrefix(text);
}

TNormEnv& NormEnv() {
    static TNormEnv env;
    return env;
}

void ResetNormEnv() {
    NormEnv() = TNormEnv{};
    ResetNormLevels();
}

} // namespace kv
