// The standard yield line of a crop's standard norm for a yield type, with the yield type's norm.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

// key gets the reference, the standard crop's norm date (the crop valid on 1 August of year - 1)
// and the yield type as it is found out, then the whole line; udbType the yield type valid at the
// crop's norm date. False, with key as far as it was filled and udbType unchanged, when crop,
// line or yield type do not exist; other errors pass to the caller.
bool StdUdbLinieOpslag(const std::string& stdAfgrRef, int32_t udbTypeNr, int32_t year,
                       fr::TRec_M_STDUDBLINIE& key, fr::TRec_M_UDBTYPE& udbType);

} // namespace kv
