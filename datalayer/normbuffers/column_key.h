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

private:
    std::vector<const TColumnDesc*> columns_;
};

// The column of the layout with that full name; std::invalid_argument when there is none.
const TColumnDesc& ColumnOf(const TTableLayout& layout, const char* name);
// Offset of prefix + "_" + suffix (e.g. "NIVEAU"); -1 when the layout has no such column.
int32_t ColumnOffset(const TTableLayout& layout, const char* suffix);

} // namespace kv
