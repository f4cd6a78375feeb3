// The change stamp every row the handheld import writes carries: time, user and member, in the
// layout of each table's _OPTID, _REDIGERETAF and _EJENDOM_ID columns.
#pragma once

#include <cstddef>

#include "datalayer/general/date_records.h"

namespace kv {

#pragma pack(push, 4)
struct TRecordStamp {
    TTimeStampRec OPTID;
    char REDIGERETAF[4];
    char EJENDOM_ID[9];
};
#pragma pack(pop)
static_assert(offsetof(TRecordStamp, REDIGERETAF) == 16 && offsetof(TRecordStamp, EJENDOM_ID) == 20);

// Now (fraction 0), the signed-on user's initials and the current member (NormEnv()).
void StampRecord(TRecordStamp& stamp);

} // namespace kv
