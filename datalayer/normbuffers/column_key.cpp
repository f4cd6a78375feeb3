// Named-column keys.
#include "datalayer/normbuffers/column_key.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/general/missing_values.h"

namespace kv {

// Compares records by named columns, taking offsets and types from the table layout. A TColumnKey
// resolves its names once through ColumnOf and keeps pointers into the layout, so the layout must
// outlive the key. Matches walks those columns, and FirstMatching uses the first integer column,
// if there is one, to narrow the candidates before the full comparison.
const TColumnDesc& ColumnOf(const TTableLayout& layout, const char* name) {
    for (const TColumnDesc& c : layout.Columns)
        if (std::strcmp(c.Name, name) == 0)
            return c;
    throw std::invalid_argument(std::string("column ") + name + " is not in " + layout.Name);
}

int32_t ColumnOffset(const TTableLayout& layout, const char* suffix) {
    // Prefix ENH and suffix ID give ENH_ID. Unlike ColumnOf, a missing column yields -1 here and
    // no exception.
    const std::string name = std::string(layout.Prefix) + "_" + suffix;
    for (const TColumnDesc& c : layout.Columns)
        if (name == c.Name)
            return static_cast<int32_t>(c.Offset);
    return -1;
}

TColumnKey::TColumnKey(const TTableLayout& layout, std::initializer_list<const char*> columns) {
    for (const char* name : columns) {
        columns_.push_back(&ColumnOf(layout, name));
        // Only the first integer column is remembered; the offset stays negative for a key without
        // one.
        if (firstInteger_ < 0 && columns_.back()->Type == TColumnType::Integer)
            firstInteger_ = static_cast<int32_t>(columns_.back()->Offset);
    }
}

bool TColumnKey::Matches(const void* a, const void* b) const {
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    for (const TColumnDesc* c : columns_) {
        const uint8_t* fa = pa + c->Offset;
        const uint8_t* fb = pb + c->Offset;
        switch (c->Type) {
        case TColumnType::Integer: {
            int32_t x, y;
            std::memcpy(&x, fa, 4);
            std::memcpy(&y, fb, 4);
            if (x != y)
                return false;
            break;
        }
        case TColumnType::Double: {
            double x, y;
            std::memcpy(&x, fa, 8);
            std::memcpy(&y, fb, 8);
            // Compared by value, so a NaN matches nothing, not even itself.
            if (x != y)
                return false;
            break;
        }
        case TColumnType::Date: {
            TDateRec x, y;
            std::memcpy(&x, fa, sizeof x);
            std::memcpy(&y, fb, sizeof y);
            if (CompareDate(x, y) != 0)
                return false;
            break;
        }
        case TColumnType::Timestamp:
            if (std::memcmp(fa, fb, 12) != 0)
                return false;
            break;
        case TColumnType::Char:
        case TColumnType::Memo:
            // Stops at the terminator or the column size, so leftover bytes after a shorter text
            // do not count.
            if (std::strncmp(reinterpret_cast<const char*>(fa), reinterpret_cast<const char*>(fb), c->Size) != 0)
                return false;
            break;
        }
    }
    // A key without columns matches any pair.
    return true;
}

int32_t FirstMatching(TExDbBuffer& buffer, const TColumnKey& key, const void* rec) {
    if (key.FirstIntegerOffset() < 0) {
        const int32_t n = buffer.RecCount();
        for (int32_t i = 1; i <= n; ++i)
            if (key.Matches(buffer.GetRecPtr(i), rec))
                return i;
        // Records count from 1, which leaves 0 free to mean no match.
        return 0;
    }
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(rec) + key.FirstIntegerOffset(), sizeof value);
    // The list agrees in one column only, so the whole key is still tested.
    for (const int32_t i : buffer.RecordsWithInt(key.FirstIntegerOffset(), value))
        if (key.Matches(buffer.GetRecPtr(i), rec))
            return i;
    return 0;
}

} // namespace kv
