// The suite's regional settings: Danish names and the process's one settings object.
#include "platform/format_settings.h"

namespace kv {

// Fills in only the names; separators, formats and the century window come from the struct's own
// defaults, which are Danish already.
FormatSettings DanishFormatSettings() {
    FormatSettings settings;
    settings.shortMonthNames = {"jan", "feb", "mar", "apr", "maj", "jun",
                                "jul", "aug", "sep", "okt", "nov", "dec"};
    settings.longMonthNames = {"januar", "februar", "marts",     "april",   "maj",      "juni",
                               "juli",   "august",  "september", "oktober", "november", "december"};
    settings.shortDayNames = {"søn", "man", "tir", "ons", "tor", "fre", "lør"};
    settings.longDayNames = {"søndag", "mandag", "tirsdag", "onsdag", "torsdag", "fredag", "lørdag"};
    return settings;
}

// Built at the first call and returned by reference, so a change made through it is seen by every
// later caller.
FormatSettings& DefaultFormatSettings() {
    static FormatSettings settings = DanishFormatSettings();
    return settings;
}

} // namespace kv
