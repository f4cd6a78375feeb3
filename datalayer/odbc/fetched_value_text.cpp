// Numbers and dates read from stored texts, checked.
#include "datalayer/odbc/fetched_value_text.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "datalayer/general/date_records.h"
#include "datalayer/odbc/sqlite_backend_values.h"

namespace kv {

namespace {

// The copy goes byte by byte because buffer carries no type and promises no alignment. It writes
// sizeof value bytes, so the caller's variable must be at least that large.
template <class T> void Write(void* buffer, const T& value) {
    std::memcpy(buffer, &value, sizeof value);
}

bool IsShort(int16_t cType) {
    return cType == SQL_C_SHORT || cType == SQL_C_SSHORT;
}

} // namespace

bool ParseNumberText(std::string_view text, double& value) {
    // from_chars ignores the locale and takes no leading blank or plus sign. The end check refuses
    // "12x", though value may already hold 12 by then; isfinite refuses "inf", which from_chars
    // itself accepts.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

bool ParseRoundedRealText(std::string_view text, double& value) {
    if (ParseNumberText(text, value))
        return true;
    // The largest doubles' 15 digits, 1.79769313486232e+308, lie just above every double.
    long double wide = 0;
    // 1.79769313486232e+308 overflows a double but is read here where long double has the wider
    // range. It equals the bound below and becomes the largest double, while 1.79769313486233e+308
    // lies above the bound and is refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
        std::fabs(wide) > 1.79769313486232e+308L)
        return false;
    value = std::copysign(std::numeric_limits<double>::max(), static_cast<double>(wide));
    return true;
}

// Use value only after true: "3.5" is refused, but the first parse has already left 3 in it.
bool ParseWholeNumberText(std::string_view text, std::int64_t& value) {
    // Whole digits are read as an integer first, which keeps all 64 bits; a double would round
    // beyond 2^53.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
        return true;
    double real = 0;
    // "3.0" passes and "3.5" fails on trunc. The limit 9.2e18 stays just under 2^63, about
    // 9.223e18, so the cast below cannot overflow.
    if (!ParseNumberText(text, real) || real != std::trunc(real) || std::fabs(real) >= 9.2e18)
        return false;
    value = static_cast<std::int64_t>(real);
    return true;
}

// The list must match the cases of ReadValueText and NoValueFault; the older and the ODBC 3 date
// types are different codes, so both are named.
bool IsValueTextType(int16_t cType) {
    switch (cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_DOUBLE:
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

// The default serves SQL_C_DOUBLE and also types outside the list, so ReadValueText answers
// NotNumber for a type it does not know.
TValueFault NoValueFault(int16_t cType) {
    switch (cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
        return TValueFault::NotWholeNumber;
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        return TValueFault::NotDate;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return TValueFault::NotTimestamp;
    default:
        return TValueFault::NotNumber;
    }
}

// Every case parses into a local and calls Write last, which is what keeps buffer untouched on a
// fault.
TValueFault ReadValueText(std::string_view text, int16_t cType, void* buffer) {
    switch (cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_SHORT:
    case SQL_C_SSHORT: {
        std::int64_t value = 0;
        if (!ParseWholeNumberText(text, value))
            return NoValueFault(cType);
        // "40000" fits an int32_t but not an int16_t, so as a short it is NumberTooLarge. Digits
        // beyond 64 bits already fail the parse above and answer NotWholeNumber.
        const std::int64_t low =
            IsShort(cType) ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const std::int64_t high =
            IsShort(cType) ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        if (value < low || value > high)
            return TValueFault::NumberTooLarge;
        if (IsShort(cType))
            Write(buffer, static_cast<int16_t>(value));
        else
            Write(buffer, static_cast<int32_t>(value));
        return TValueFault::None;
    }
    case SQL_C_DOUBLE: {
        double value = 0;
        if (!ParseRoundedRealText(text, value))
            return NoValueFault(cType);
        Write(buffer, value);
        return TValueFault::None;
    }
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        // Write copies the parser's whole record, so buffer must point to a record of that same
        // type.
        if (const auto date = ParseSQLiteDate(text)) {
            Write(buffer, *date);
            return TValueFault::None;
        }
        return NoValueFault(cType);
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        if (const auto stamp = ParseSQLiteTimestamp(text)) {
            Write(buffer, *stamp);
            return TValueFault::None;
        }
        return NoValueFault(cType);
    default:
        return NoValueFault(cType);
    }
}

std::string ValueFaultText(TValueFault fault, const std::string& columnLabel, std::string_view value) {
    // The value stands as it was stored, with inner quotes not doubled: the text is for reading,
    // not for SQL.
    const std::string quoted = "'" + std::string(value) + "'";
    switch (fault) {
    case TValueFault::NotWholeNumber:
        return "Kolonne " + columnLabel + " holder ikke et helt tal: " + quoted;
    case TValueFault::NumberTooLarge:
        return "Tallet i kolonne " + columnLabel + " er for stort: " + quoted;
    case TValueFault::NotNumber:
        return "Kolonne " + columnLabel + " holder ikke et tal: " + quoted;
    case TValueFault::NotDate:
        return "Kolonne " + columnLabel + " holder ingen dato: " + quoted;
    case TValueFault::NotTimestamp:
        return "Kolonne " + columnLabel + " holder intet tidspunkt: " + quoted;
    // None has no text and gives an empty string. Without a default, a compiler can warn when a
    // new fault lacks its case.
    case TValueFault::None:
        break;
    }
    return std::string();
}

} // namespace kv
