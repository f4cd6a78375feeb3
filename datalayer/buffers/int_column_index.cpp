// The integer-column index of a buffer's records.
#include "datalayer/buffers/int_column_index.h"

#include <algorithm>
#include <cstring>

namespace kv {

// Answers look-ups from a sorted copy of the column, rebuilt only when it is stale. Build fills
// numbers_ with record numbers grouped by value and ranges_ with one entry per distinct value,
// which Positions searches by halves. The returned span points into numbers_, so the next rebuild
// can invalidate it.
std::span<const int32_t> TIntColumnIndex::Positions(const uint8_t* data, int32_t count, int32_t recSize,
                                                    int32_t value) {
    // A count that moved without a write the index heard of rebuilds it all the same.
    if (!valid_ || count != count_)
        Build(data, count, recSize);
    const auto found = std::lower_bound(ranges_.begin(), ranges_.end(), value,
                                        [](const Range& range, int32_t v) { return range.value < v; });
    // The search stops at the first value not below the wanted one, which may be a larger one.
    if (found == ranges_.end() || found->value != value)
        return {};
    return {numbers_.data() + found->first, static_cast<size_t>(found->count)};
}

void TIntColumnIndex::Build(const uint8_t* data, int32_t count, int32_t recSize) {
    std::vector<std::pair<int32_t, int32_t>> pairs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, data + static_cast<size_t>(i) * static_cast<size_t>(recSize) + offset_, sizeof v);
        pairs[static_cast<size_t>(i)] = {v, i + 1};
    }
    // Equal values sort by record number: column values 7, 3, 7 give numbers_ 2, 1, 3 and the
    // ranges 3 (first 0, count 1) and 7 (first 1, count 2).
    std::sort(pairs.begin(), pairs.end());
    ranges_.clear();
    numbers_.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        numbers_[i] = pairs[i].second;
        if (ranges_.empty() || ranges_.back().value != pairs[i].first)
            ranges_.push_back({pairs[i].first, static_cast<int32_t>(i), 0});
        ++ranges_.back().count;
    }
    count_ = count;
    valid_ = true;
}

} // namespace kv
