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

} // namespace kv
