// The one way a value from outside is written into an SQL text as a literal.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// 'text' with every quote inside doubled. The value ends at its first NUL, as a record field
// does; everything else, backslashes included, stands as it is (standard SQL strings).
std::string SQLQuote(std::string_view text);

// The shortest text that reads back to the same double, with "." whatever the locale. Raises
// ERangeError for an infinity or NaN.
std::string SQLRealLiteral(double value);

// The double nearest to value written with digits significant digits (1 to 17; 17 and more give
// value itself, as do an infinity and NaN): what a driver that reads reals as text of that many
// digits hands back.
double RoundToSignificantDigits(double value, int digits);

} // namespace kv
