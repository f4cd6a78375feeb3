// The integer-column index of a buffer's records.
#include "datalayer/buffers/int_column_index.h"

#include <algorithm>
#include <cstring>

namespace kv {

std::span<const int32_t> TIntColumnIndex::Positions(const uint8_t* data, int32_t count, int32_t recSize,
                                                    int32_t value) {
    // A count that moved without a write the index heard of rebuilds it all the same.
    if (!valid_ || count != count_)
        Build(data, count, recSize);
    const auto found = ranges_.find(value);
    if (found == ranges_.end())
        return {};
    return {numbers_.data() + found->second.first, static_cast<size_t>(found->second.second)};
}

void TIntColumnIndex::Build(const uint8_t* data, int32_t count, int32_t recSize) {
    std::vector<std::pair<int32_t, int32_t>> pairs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, data + static_cast<size_t>(i) * static_cast<size_t>(recSize) + offset_, sizeof v);
        pairs[static_cast<size_t>(i)] = {v, i + 1};
    }
    std::sort(pairs.begin(), pairs.end());
    ranges_.clear();
    ranges_.reserve(pairs.size());
    numbers_.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        numbers_[i] = pairs[i].second;
        ++ranges_.try_emplace(pairs[i].first, static_cast<int32_t>(i), 0).first->second.second;
    }
    count_ = count;
    valid_ = true;
}

} // namespace kv
