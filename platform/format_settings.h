// The suite's regional settings: one object of our own, Danish by default, never the C locale.
#pragma once

#include <array>
#include <string>

namespace kv {

struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    char dateSeparator = '-';
    char timeSeparator = ':';
    char listSeparator = ';'; // between the fields of a csv line
    std::string shortDateFormat = "dd-mm-yyyy";
    std::string longDateFormat = "d. mmmm yyyy";
    std::string shortTimeFormat = "hh:mm";
    std::string longTimeFormat = "hh:mm:ss";
    // A two-digit year lies in the hundred years that begin this many years before the current.
    int twoDigitYearCenturyWindow = 50;
    std::array<std::string, 12> shortMonthNames;
    std::array<std::string, 12> longMonthNames;
    std::array<std::string, 7> shortDayNames; // Sunday first
    std::array<std::string, 7> longDayNames;  // Sunday first
};

// Danish settings with Danish month and day names (UTF-8).
FormatSettings DanishFormatSettings();

// The process's settings: Danish until a program changes them. Callers that must not depend on
// them (SQL texts, files of fixed format) pass their own object instead.
FormatSettings& DefaultFormatSettings();

} // namespace kv
