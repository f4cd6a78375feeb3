// Key comparison of records by column type.
#include "datalayer/buffers/record_key.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"

namespace kv {

namespace {

// Decides whether two records have the same key. The constructor picks the key columns from a
// table layout, and Matches compares them one by one by type, ending at the first difference.
bool FieldsMatch(const TColumnDesc& c, const uint8_t* a, const uint8_t* b) {
    switch (c.Type) {
    case TColumnType::Integer:
        return ReadRecordField<int32_t>(a) == ReadRecordField<int32_t>(b);
    case TColumnType::Double:
        return ReadRecordField<double>(a) == ReadRecordField<double>(b);
    case TColumnType::Date:
        return CompareDate(ReadRecordField<TDateRec>(a), ReadRecordField<TDateRec>(b)) == 0;
    case TColumnType::Timestamp:
        return CompareTimestamp(ReadRecordField<TTimeStampRec>(a), ReadRecordField<TTimeStampRec>(b)) == 0;
    case TColumnType::Char:
    case TColumnType::Memo:
        // Stops at the terminator, so leftover bytes behind it do not count, and Size bounds text
        // that fills its column.
        return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), c.Size) == 0;
    }
    return false;
}

} // namespace

TRecordKey::TRecordKey(const TTableLayout& layout) {
    // Stores addresses into layout.Columns, so the layout must outlive the key and its columns
    // must not move.
    for (const uint16_t i : layout.Key)
        columns_.push_back(&layout.Columns[i]);
    if (columns_.size() == 1 && columns_.front()->Type == TColumnType::Integer)
        singleInteger_ = static_cast<int32_t>(columns_.front()->Offset);
}

bool TRecordKey::Matches(const void* a, const void* b) const {
    const auto* ra = static_cast<const uint8_t*>(a);
    const auto* rb = static_cast<const uint8_t*>(b);
    // A key without columns matches any two records.
    for (const TColumnDesc* c : columns_) {
        if (!FieldsMatch(*c, ra + c->Offset, rb + c->Offset))
            return false;
    }
    return true;
}

} // namespace kv
