// The unit names in the row form a grid needs: row k+1 holds the name of the unit with id k.
#pragma once

#include "datalayer/buffers/kv_buffer.h"

namespace kv {

class TDBBEnheder;

class TKvEnhBuffer : public TKvBuffer {
public:
    static constexpr int32_t RowSize = 62;
    // Built once from the units norm buffer; ids without a unit have an all-zero row, negative
    // ids are skipped, a later unit of the same id wins.
    explicit TKvEnhBuffer(TDBBEnheder& units);
    // The unit's name (zero-terminated, at most 30 characters); empty for an id out of range.
    const char* Name(int32_t id);
};

// The program's one units buffer, made on first call from the registry's units buffer.
TKvEnhBuffer& GetEnhBuffer();
// Frees it (program end, tests).
void FreeEnhBuffer();

} // namespace kv
