// The integer-to-real map.
#include "transfer/common/int_dbl_map.h"

namespace kv {

// Get and Put both come through this linear search, so keys stay unique; the returned reference
// holds only until the next append.
TIntDblPair& TIntDblMap::Find(int32_t key) {
    for (TIntDblPair& pair : pairs_)
        if (pair.Key == key)
            return pair;
    pairs_.push_back({key, default_});
    return pairs_.back();
}

double TIntDblMap::Get(int32_t key) {
    return Find(key).Value;
}

void TIntDblMap::Put(int32_t key, double value) {
    Find(key).Value = value;
}

} // namespace kv
