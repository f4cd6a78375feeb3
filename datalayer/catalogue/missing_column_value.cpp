// Missing-value markers by column type.
#include "datalayer/catalogue/missing_column_value.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"

namespace kv {

void WriteMissingValue(void* field, const TColumnDesc& column) {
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
        // Size covers the terminator too, so a column of 18 characters clears all 19 bytes of its
        // field. Zeroing just the first byte would already read as empty text, but would leave old
        // characters behind it in the record.
        std::memset(field, 0, column.Size);
        break;
    }
}

} // namespace kv
