// A small map from integer keys to reals in insertion order, with a default for a key not yet
// present: the posting builder's sums per article.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

struct TIntDblPair {
    int32_t Key;
    double Value;
};

class TIntDblMap {
public:
    explicit TIntDblMap(double defaultValue) : default_(defaultValue) {}

    int Count() const { return static_cast<int>(pairs_.size()); }
    // By 0-based index in insertion order; std::out_of_range outside.
    const TIntDblPair& Pair(int index) const { return pairs_.at(static_cast<size_t>(index)); }
    // The key's value; a key not present is added first with the default.
    double Get(int32_t key);
    // Sets the key's value, adding the key when it is not present.
    void Put(int32_t key, double value);
    void Clear() { pairs_.clear(); }

private:
    TIntDblPair& Find(int32_t key);

    double default_;
    std::vector<TIntDblPair> pairs_;
};

} // namespace kv
