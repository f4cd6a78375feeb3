// One routine over the catalogue's column descriptions in place of a case per table.
#include "transfer/pdabridge/record_to_xml.h"

#include <cstring>
#include <string_view>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/date_records.h"
#include "transfer/pdabridge/xml_elements.h"

namespace kv {

namespace {

// Turns a raw record into XML by walking the catalogue's column descriptions. RecordToXml finds
// the table's layout, writes the outer tag and hands the bytes at each column's offset to
// ColumnElement, which picks the element writer by column type. ReadField copies numbers and dates
// out with memcpy, because the record arrives as untyped bytes whose alignment is not known here.
template <class T> T ReadField(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::string ColumnElement(const TColumnDesc& column, std::string_view prefix, std::string_view lineBreak,
                          const char* field, const FormatSettings& settings) {
    std::string_view name(column.Name);
    // The size test comes first so that name[prefix.size()] stays in range. With prefix ENH,
    // ENH_ID becomes ID; a name without the prefix and underscore is kept whole.
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == '_')
        name.remove_prefix(prefix.size() + 1);
    switch (column.Type) {
    case TColumnType::Char:
    case TColumnType::Memo:
        return XmlTextElement(name, lineBreak, field, column.Size);
    case TColumnType::Integer:
        return XmlIntElement(name, lineBreak, ReadField<int32_t>(field));
    case TColumnType::Double:
        return XmlFloatElement(name, lineBreak, ReadField<double>(field), settings);
    case TColumnType::Date:
        return XmlDateElement(name, lineBreak, ReadField<TDateRec>(field), settings);
    case TColumnType::Timestamp:
        return XmlTimestampElement(name, lineBreak, ReadField<TTimeStampRec>(field), settings);
    }
    return {};
}

} // namespace

void RecordToXml(ODBCTableNo table, const void* rec, bool withLineBreaks, std::string& result,
                 const FormatSettings& settings) {
    result.clear();
    const TTableLayout* layout = FindTableLayout(TSchemaGeneration::Gen6, table);
    if (layout == nullptr)
        return;
    const std::string_view lineBreak = withLineBreaks ? "\r\n" : "";
    const std::string_view tag(layout->Prefix);
    const char* bytes = static_cast<const char*>(rec);
    // Built apart from result, so that an exception from a date column leaves result cleared
    // rather than half written.
    std::string text;
    text += '<';
    text += tag;
    text += '>';
    text += lineBreak;
    for (const TColumnDesc& column : layout->Columns)
        text += ColumnElement(column, tag, lineBreak, bytes + column.Offset, settings);
    text += "</";
    text += tag;
    text += '>';
    text += lineBreak;
    result = std::move(text);
}

} // namespace kv
