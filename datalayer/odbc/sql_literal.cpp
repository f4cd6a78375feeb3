// Text and real literals for SQL texts.
#include "datalayer/odbc/sql_literal.h"

#include <charconv>
#include <cmath>

#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

std::string SQLQuote(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

std::string SQLRealLiteral(double value) {
    // SQL has no literal for these; writing "nan" would fail far from the cause.
    if (!std::isfinite(value))
        throw ERangeError("No SQL literal for a value that is not a finite number");
    return FloatToSqlText(value);
}

double RoundToSignificantDigits(double value, int digits) {
    if (digits >= 17 || !std::isfinite(value))
        return value;
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                   digits < 1 ? 0 : digits - 1)
                         .ptr;
    double rounded = value;
    std::from_chars(text, end, rounded);
    return rounded;
}

} // namespace kv
