// Trimming and blank-padding of the trimmed text columns of a record.
#include "datalayer/odbc/record_preparation.h"

#include <cstring>

namespace kv {

namespace {

template <class Field> void ForEachTrimmed(const TTableLayout& layout, void* rec, Field field) {
    char* bytes = static_cast<char*>(rec);
    for (uint16_t index : layout.Trimmed) {
        const TColumnDesc& c = layout.Columns[index];
        field(bytes + c.Offset, static_cast<int32_t>(c.Size));
    }
}

} // namespace

void TrimCharField(char* buf, int32_t size) {
    if (size <= 0)
        return;
    size_t length = strnlen(buf, static_cast<size_t>(size));
    while (length > 0 && buf[length - 1] == ' ')
        --length;
    // A field filled to its last byte with no blank to cut keeps its bytes: writing the
    // terminator would land behind the field.
    if (length < static_cast<size_t>(size))
        buf[length] = 0;
}

void PadCharField(char* buf, int32_t size) {
    if (size <= 0)
        return;
    const size_t length = strnlen(buf, static_cast<size_t>(size));
    if (length + 1 >= static_cast<size_t>(size))
        return;
    std::memset(buf + length + 1, ' ', static_cast<size_t>(size) - length - 2);
    buf[size - 1] = 0;
}

void TrimRecord(const TTableLayout& layout, void* rec) {
    ForEachTrimmed(layout, rec, TrimCharField);
}

void PadRecord(const TTableLayout& layout, void* rec) {
    ForEachTrimmed(layout, rec, PadCharField);
}

void BeforeWrite(const TTableLayout& layout, void* rec) {
    // Field by field in one pass: each field's trim and pad touch that field alone.
    ForEachTrimmed(layout, rec, [](char* buf, int32_t size) {
        TrimCharField(buf, size);
        PadCharField(buf, size);
    });
}

void TrimRecord(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec) {
    if (const TTableLayout* layout = catalogue.Layout(table))
        TrimRecord(*layout, rec);
}

void BeforeWrite(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec) {
    if (const TTableLayout* layout = catalogue.Layout(table))
        BeforeWrite(*layout, rec);
}

} // namespace kv
