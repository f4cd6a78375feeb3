// Monitored norms: records that begin with a norm reference's parts.
#pragma once

#include "datalayer/normbuffers/dbb_all.h"
#include "datalayer/normbuffers/norm_ref.h"

namespace kv {

class TDBBMonNorm : public TDBBAll {
public:
    using TDBBAll::TDBBAll;
    // NormNr at 0, PartNr at 4, level at 8 and source at 10 (up to 8 characters), from KeyOffset.
    virtual void ReadNormRef(TNormRef& ref, const void* recPtr);
    virtual bool IncludeInList(const void* recPtr);

    int32_t KeyOffset = 0;
};

} // namespace kv
