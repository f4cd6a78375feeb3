// A look-up key of named columns of a table's record, for the Find operations whose key is not
// the catalogue's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "datalayer/catalogue/catalogue.h"

namespace kv {

// Integers and reals compare by value, texts as zero-terminated texts (case-sensitive), dates
// by CompareDate.
class TColumnKey {
public:
    // Names are full column names; one the layout lacks raises std::invalid_argument.
    TColumnKey(const TTableLayout& layout, std::initializer_list<const char*> columns);

    bool Matches(const void* a, const void* b) const;
    // The offset of the first integer column of the key, else -1: records that match agree on
    // it, so an index by that column narrows a scan without changing its answer.
    int32_t FirstIntegerOffset() const { return firstInteger_; }

private:
    std::vector<const TColumnDesc*> columns_;
    int32_t firstInteger_ = -1;
};

class TExDbBuffer;

// The number of the first record of buffer, in stored order, that matches rec by key; 0 when
// none does. Narrowed by the buffer's index of the key's first integer column when it has one.
int32_t FirstMatching(TExDbBuffer& buffer, const TColumnKey& key, const void* rec);

// The column of the layout with that full name; std::invalid_argument when there is none.
const TColumnDesc& ColumnOf(const TTableLayout& layout, const char* name);
// Offset of prefix + "_" + suffix (e.g. "NIVEAU"); -1 when the layout has no such column.
int32_t ColumnOffset(const TTableLayout& layout, const char* suffix);

} // namespace kv
