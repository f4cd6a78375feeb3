// The element routines of the record-to-XML dictionary: one XML element per column type, written
// as bytes, with nothing for a missing value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/general/date_records.h"
#include "platform/format_settings.h"

namespace kv {

// "<name>value</name>" + lineBreak, or "" when the value is missing.

// Text is Windows-1252 up to its first zero byte within size bytes (all of them when there is
// none); an empty text is missing. &, < and > become entity references; a control byte other
// than tab, LF and CR becomes a blank, since XML 1.0 cannot carry it.
std::string XmlTextElement(std::string_view name, std::string_view lineBreak, const char* field,
                           std::size_t size);
std::string XmlIntElement(std::string_view name, std::string_view lineBreak, int32_t value);
// FloatToStr under settings: up to 15 digits, the settings' decimal separator.
std::string XmlFloatElement(std::string_view name, std::string_view lineBreak, double value,
                            const FormatSettings& settings);
// The day number from 1899-12-30; a date that does not exist raises EConvertError.
std::string XmlDateElement(std::string_view name, std::string_view lineBreak, const TDateRec& value,
                           const FormatSettings& settings);
// The day number plus the time of day from hour, minute and second (the fraction field counts only
// for telling the missing stamp apart); an invalid date or time raises EConvertError.
std::string XmlTimestampElement(std::string_view name, std::string_view lineBreak, const TTimeStampRec& value,
                                const FormatSettings& settings);

} // namespace kv
