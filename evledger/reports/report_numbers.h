// The numbers of the printed accounts: formatted with the user's separators and thousands, and
// read back from a printed caption to tell a number from a text.
#pragma once

#include <string>

#include "platform/format_settings.h"

namespace kv {

// The value with thousand separators and `decimals` decimals, as "%2.<decimals>n" formats it
// (kg, m³ and kWh 0, ratios 1, pesticide figures 2), without the padding blank of the width;
// empty for a missing value.
std::string ReportNumber(double value, int decimals, const FormatSettings& settings);

// Whether a caption is a printed number: an optional "-", digits with the thousand separator
// only between groups of three, and optionally the decimal separator and decimals ("1.234",
// "-13", "5,2" are; "01.01.2003", "12.500 l", "40,0 ha" and "" are not). Sets value when it is.
bool ReadsAsReportNumber(const std::string& caption, const FormatSettings& settings, double& value);

// The value test of the sections: false for an empty text or one that is no number; mode 0 true
// for a number other than 0, mode 1 true for any number, other modes false.
bool IsValue(const std::string& text, int mode, const FormatSettings& settings);

} // namespace kv
