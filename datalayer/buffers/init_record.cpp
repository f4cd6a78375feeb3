// The NULL record, written column by column from the catalogue's layout.
#include "datalayer/buffers/init_record.h"

#include "datalayer/catalogue/missing_column_value.h"

namespace kv {

void InitRecord(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec) {
    const TTableLayout* layout = catalogue.Layout(table);
    if (layout == nullptr)
        return;
    auto* base = static_cast<uint8_t*>(rec);
    for (const TColumnDesc& c : layout->Columns)
        WriteMissingValue(base + c.Offset, c);
}

} // namespace kv
