// The NULL record, written column by column from the catalogue's layout.
#include "datalayer/buffers/init_record.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"

namespace kv {

void InitRecord(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec) {
    const TTableLayout* layout = catalogue.Layout(table);
    if (layout == nullptr)
        return;
    auto* base = static_cast<uint8_t*>(rec);
    for (const TColumnDesc& c : layout->Columns) {
        uint8_t* field = base + c.Offset;
        switch (c.Type) {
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
            std::memset(field, 0, c.Size);
            break;
        }
    }
}

} // namespace kv
