// A growable list of integer key-value pairs at positions from 1, optionally ordered by key.
#pragma once

#include <cstdint>

#include "datalayer/general/keyed_delta_array.h"

namespace kv {

struct TIntPair {
    int32_t Key;
    int32_t Value;

    friend bool operator==(const TIntPair&, const TIntPair&) = default;
};
static_assert(sizeof(TIntPair) == 8);

struct IntPairKey {
    int32_t operator()(const TIntPair& pair) const { return pair.Key; }
};

// The rules of TIntList, comparing keys; a reordering moves whole pairs. There is no delete.
class TIntPairList : public KeyedDeltaArray<TIntPair, IntPairKey> {
public:
    explicit TIntPairList(int32_t delta) : KeyedDeltaArray(delta) {}

    TIntPair Get(int32_t index) const { return ItemAt(index); }
    void Put(int32_t index, const TIntPair& pair) { PutItem(index, pair); }
    void Add(const TIntPair& pair) { AddItem(pair); }
};

} // namespace kv
