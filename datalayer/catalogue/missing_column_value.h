// A column's missing-value marker written into its field: what a fresh record and a NULL read hold.
#pragma once

#include <cstring>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"

namespace kv {

// MissingInt, MissingFloat, MissingDate or MissingTimestamp by the column's type; a text or memo
// column becomes the empty text with its whole field zero. field points at the column's field.
// Inline: a fetch of another program's rows writes one for every NULL.
inline void WriteMissingValue(void* field, const TColumnDesc& column) {
    switch (column.Type) {
    case TColumnType::Integer:
        WriteRecordField(field, MissingInt);
        break;
    case TColumnType::Double:
        WriteRecordField(field, MissingFloat);
        break;
    case TColumnType::Date:
        WriteRecordField(field, MissingDate);
        break;
    case TColumnType::Timestamp:
        WriteRecordField(field, MissingTimestamp);
        break;
    case TColumnType::Char:
    case TColumnType::Memo:
        std::memset(field, 0, column.Size);
        break;
    }
}

} // namespace kv
