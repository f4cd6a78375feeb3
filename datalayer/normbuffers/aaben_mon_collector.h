// The collector of FillList: one row per norm number, part number and level rank.
#pragma once

#include <cstdint>

#include "datalayer/buffers/kv_buffer.h"

namespace kv {

#pragma pack(push, 4)
struct TAabenMonRow {
    int32_t RecNo; // in the norm buffer
    int32_t NormNr;
    int32_t PartNr;
    int32_t Niveau; // the level letter in the low byte
};
#pragma pack(pop)
static_assert(sizeof(TAabenMonRow) == 16);

class TSAabenMonNorm : public TKvBuffer {
public:
    TSAabenMonNorm();
    // Overwrites the first row with the same numbers and a level of the same rank; else appends.
    void AddOrReplace(const TAabenMonRow& row);
    const TAabenMonRow& Row(int32_t n) { return *static_cast<const TAabenMonRow*>(GetRecPtr(n)); }
};

} // namespace kv
