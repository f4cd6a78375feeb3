// The monitored-norm table buffers (the production branches have their own file).
#pragma once

#include "datalayer/normbuffers/dbb_mon_norm.h"

namespace kv {

// The monitored machine links.
class TDBBMaskinTilknytning : public TDBBMonNorm {
public:
    TDBBMaskinTilknytning() : TDBBMonNorm(M_MASKINTILKNYTNING) {}
    std::string GetWhere(char level) override { return NiveauWhere(level); }
};

} // namespace kv
