// The element routines of the record-to-XML dictionary.
#include "transfer/pdabridge/xml_elements.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "platform/date_time.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Builds one XML element per field, with an empty string standing for a missing value so that
// callers can append results unconditionally. Each public routine tests for its type's missing
// value, turns the rest into text and passes it here. Only XmlTextElement escapes, since its value
// alone is free text. The 5 in the reserve counts the brackets and slash: "<", ">", "</" and ">".
std::string Element(std::string_view name, std::string_view lineBreak, std::string_view value) {
    std::string s;
    s.reserve(2 * name.size() + value.size() + lineBreak.size() + 5);
    s += '<';
    s += name;
    s += '>';
    s += value;
    s += "</";
    s += name;
    s += '>';
    s += lineBreak;
    return s;
}

// Quotes pass unchanged, since the value stands between tags and not in an attribute.
void AppendEscaped(std::string& out, char c) {
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    case '\t':
    case '\n':
    case '\r':
        out += c;
        return;
    default:
        // Without the cast, a signed char above 0x7F is negative and would count as below 0x20,
        // turning letters such as æ into blanks.
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
}

} // namespace

std::string XmlTextElement(std::string_view name, std::string_view lineBreak, const char* field,
                           std::size_t size) {
    // A field filled to its full size has no zero byte, so the search is bounded by size and the
    // whole field is then taken.
    const void* zero = std::memchr(field, 0, size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    if (length == 0)
        return {};
    std::string value;
    value.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendEscaped(value, field[i]);
    return Element(name, lineBreak, value);
}

std::string XmlIntElement(std::string_view name, std::string_view lineBreak, int32_t value) {
    if (IsMissingInt(value))
        return {};
    return Element(name, lineBreak, std::to_string(value));
}

std::string XmlFloatElement(std::string_view name, std::string_view lineBreak, double value,
                            const FormatSettings& settings) {
    if (IsMissingFloat(value))
        return {};
    return Element(name, lineBreak, FloatToStr(value, settings));
}

std::string XmlDateElement(std::string_view name, std::string_view lineBreak, const TDateRec& value,
                           const FormatSettings& settings) {
    if (IsMissingDate(value))
        return {};
    return Element(name, lineBreak, FloatToStr(DateRecToDateTime(value), settings));
}

std::string XmlTimestampElement(std::string_view name, std::string_view lineBreak, const TTimeStampRec& value,
                                const FormatSettings& settings) {
    if (IsMissingTimestamp(value))
        return {};
    const TDateTime day = EncodeDate(value.year, value.month, value.day);
    const TDateTime time = EncodeTime(value.hour, value.minute, value.second, 0);
    // Days and the fraction of a day add up: 1900-01-01 12:00:00 is 2 + 0.5, written as 2.5 with
    // the settings' separator.
    return Element(name, lineBreak, FloatToStr(day + time, settings));
}

} // namespace kv
