// How SQLite reads a text stored into a number column: a whole decimal number, blanks around it
// allowed, becomes a real, and one too large for a double becomes an infinity.
#pragma once

#include <string_view>

namespace kv {

// True when a column of numeric affinity would store text as ±infinity ("1e999", " -2E400 ").
bool SqliteReadsAsInfinity(std::string_view text);

} // namespace kv
