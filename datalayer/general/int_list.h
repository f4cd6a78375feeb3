// A growable list of 32-bit integers at positions from 1, optionally kept ascending.
#pragma once

#include <cstdint>

#include "datalayer/general/keyed_delta_array.h"

namespace kv {

struct IntListKey {
    int32_t operator()(int32_t value) const { return value; }
};

// A position outside 1..Count raises ERangeError "Sorry, the index is out of bounds"; the array
// grows by Delta items when full and never shrinks.
class TIntList : public KeyedDeltaArray<int32_t, IntListKey> {
public:
    explicit TIntList(int32_t delta) : KeyedDeltaArray(delta) {}

    int32_t Get(int32_t index) const { return ItemAt(index); }
    void Put(int32_t index, int32_t value) { PutItem(index, value); }
    // Unsorted: appends. Sorted: goes before the first item >= value; an equal item present is
    // handled by Duplicates (an accepted duplicate goes before the equal items).
    void Add(int32_t value) { AddItem(value); }
    void Delete(int32_t index) { DeleteItem(index); }
};

} // namespace kv
