// The named setups' stored text: its header of format 4, the older formats' headers and the
// conversion between them, and the 400-character rows the text is stored in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int CurrentSetupFormat = 4;
// The room of one stored setup text and of one row's share of it.
inline constexpr int SetupTextRoom = 6000;
inline constexpr int SetupRowChars = 400;
// Format 4: the header's length, the grids' texts following from position 80.
inline constexpr int SetupHeaderLength = 79;
// Formats 1 to 3: the header's length, the grids' parts following from position 28.
inline constexpr int OldSetupHeaderLength = 27;

// The 79 characters of an empty format-4 header: ';' at 2, 7, ..., 52 and 54, 59, ..., 79, '0'
// everywhere else.
std::string EmptySetupHeader();

// Converts text (Windows-1252) from format from one step at a time while the step stays below
// to; reached is the format the text has afterwards (from itself when no step applied, also for
// a format outside 1..4). Key-figure parts, whose first character after the column count is
// neither 'Y' nor 'N', are never changed.
std::string ConvertSetupText(std::string_view text, int from, int to, int& reached);

// The text cut into rows of at most 400 characters; one (empty) row for an empty text.
std::vector<std::string> SplitSetupRows(std::string_view text);
// The number of rows a text of length characters takes.
int SetupRowCount(int length);

} // namespace kv
