// The rule every column filter text must keep before it is stored: conditions separated by ';',
// each a value, or two values around ".." or "<<" (without a first value also "<>"), "?" the
// undefined value, and each value of the column's type.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// The translated message of the first fault of text for a column of baseType (with the precision
// and decimals of type N); empty when the text is valid. Dates, times and numbers are read with
// settings.
std::string FilterTextError(std::string_view text, char baseType, int basePrecision, int baseDecimal,
                            const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
