// The program's short date format, rebuilt from the order of day, month and year in the user's
// regional format with the program's date separator.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// The user's regional short date format as the suite assumes it when the caller knows none.
inline constexpr std::string_view DefaultRegionalShortDateFormat = "dd-mm-yyyy";

// For letter d, M or y: the 1-based position of its first occurrence in regionalFormat (the exact
// letter first, else the letter in the other case: "mm" is the month of "dd-mm-yy") and its part,
// the letter repeated twice for a run of 1 or 2 and four times for a longer run. Position 0 and
// an empty part when the letter does not occur. An empty regionalFormat reads as "dd-mm-yy".
void GetDatePart(std::string_view regionalFormat, char letter, int& position, std::string& part);

// The short date format becomes the parts of d, M and y in the order of their positions, joined
// by the date separator (the current one, or '-' when that is blank); a letter missing from the
// regional format gets "dd", "MM" or "yyyy" after the others, in the order d, M, y.
// Examples: d/M/yyyy with separator '/' gives dd/MM/yyyy, M/d/yy gives MM/dd/yy.
void SetupShortDateFormat(FormatSettings& settings, std::string_view regionalFormat);
// The same on the program's settings; the main form calls it when it is created.
void SetupShortDateFormat(std::string_view regionalFormat = DefaultRegionalShortDateFormat);

} // namespace kv
