// Whether two records of a table carry the same key, by the catalogue's key columns.
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/catalogue/catalogue.h"

namespace kv {

// Integers and reals compare by value, texts as zero-terminated texts (case-sensitive, never
// past their field), dates by CompareDate and timestamps by CompareTimestamp (without the
// fraction). A keyless table's records all carry the same (empty) key.
class TRecordKey {
public:
    explicit TRecordKey(const TTableLayout& layout);

    bool Matches(const void* a, const void* b) const;
    // The offset of the key when it is one integer column, else -1: scans can then compare
    // the integers directly.
    int32_t SingleIntegerOffset() const { return singleInteger_; }

private:
    std::vector<const TColumnDesc*> columns_;
    int32_t singleInteger_ = -1;
};

} // namespace kv
