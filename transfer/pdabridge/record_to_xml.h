// The record-to-XML dictionary: any record of the handheld library's table set as an XML fragment,
// driven by the catalogue's layouts of schema generation 6.
#pragma once

#include <string>

#include "datalayer/catalogue/odbc_table_no.h"
#include "platform/format_settings.h"

namespace kv {

// result := "<TAG>" + lineBreak + one element per column that has a value, in record order +
// "</TAG>" + lineBreak, where TAG is the table's column prefix, an element is named by its column
// without the prefix, and lineBreak is CR LF with withLineBreaks, else empty. rec has the table's
// generation-6 layout. A table the generation lacks leaves result empty. An invalid date or
// timestamp raises EConvertError and leaves result empty.
void RecordToXml(ODBCTableNo table, const void* rec, bool withLineBreaks, std::string& result,
                 const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
