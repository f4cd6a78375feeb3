// Numbers and dates read from the texts a database holds, with the checks of the layer's own
// SQLite connection: a stored value its variable cannot hold is refused, never read as another
// value (0 for 'abc', a cut real, a day that does not exist).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/odbc/odbc_types.h"

namespace kv {

enum class TValueFault : uint8_t { None, NotWholeNumber, NumberTooLarge, NotNumber, NotDate, NotTimestamp };

// A whole number written out ("12", "-3"), or a real without a fraction inside 64 bits ("3.0").
bool ParseWholeNumberText(std::string_view text, std::int64_t& value);
// A finite real written out.
bool ParseNumberText(std::string_view text, double& value);
// The same as the SQLite3 driver hands a real over, rounded to 15 digits: what was the largest
// double (or close to it) comes as a text above it, and is read as the largest double again.
bool ParseRoundedRealText(std::string_view text, double& value);

// text read as cType (SQL_C_LONG, SQL_C_SHORT and their signed forms, SQL_C_DOUBLE, SQL_C_DATE,
// SQL_C_TIMESTAMP and their ODBC 3 forms) into buffer, which is left alone on a fault.
TValueFault ReadValueText(std::string_view text, int16_t cType, void* buffer);
// Whether the layer reads values of cType from text itself (ReadValueText knows it).
bool IsValueTextType(int16_t cType);
// The fault of a text that is no value of cType at all.
TValueFault NoValueFault(int16_t cType);

// The refusal for a report: "Kolonne 1 (i) holder ikke et helt tal: 'abc'"; columnLabel is the
// column's number and name, "1 (i)".
std::string ValueFaultText(TValueFault fault, const std::string& columnLabel, std::string_view value);

} // namespace kv
