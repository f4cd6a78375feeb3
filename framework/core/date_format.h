// Display texts of date, time and time-stamp fields, partial dates and the short-date reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/general/date_records.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace kv {

// Date display modes: the short date, or day and month only.
inline constexpr int DateModeShort = 0;
inline constexpr int DateModeDayMonth = 1;

// MissingDate, a date that does not exist and an unknown mode give the empty text.
std::string FormatDateField(const TDateRec& date, int mode,
                            const FormatSettings& settings = DefaultFormatSettings());

// A date of which only some parts are known: packed is year * 10000 + month * 100 + day, a part
// 0 when unknown. Packed 0, or packed equal to the (real) date, shows the date itself; otherwise
// the known parts are written into the date format and the unknown ones are blank ("  -05-2004").
std::string FormatPartialDateField(const TDateRec& date, int mode, int32_t packed,
                                   const FormatSettings& settings = DefaultFormatSettings());

// MissingTime gives the empty text; otherwise the long time format. A time that does not exist
// raises EConvertError, as the time encoding does.
std::string FormatTimeField(const TTimeRec& time, const FormatSettings& settings = DefaultFormatSettings());
// MissingTimestamp (all seven fields) gives the empty text; otherwise the short date, a blank and
// the long time, also at midnight, so that a column of stamps lines up. The fraction is not shown.
// A date or time that does not exist raises EConvertError.
std::string FormatTimeStampField(const TTimeStampRec& stamp,
                                 const FormatSettings& settings = DefaultFormatSettings());

// The run of a date letter ('d', 'M' or 'y') in a date format: pos is the 1-based place of its
// first occurrence, len the number of equal letters from there; both 0 when it is absent. A date
// format spells the month "M" or "m" alike, so the letter is found in either case (the exact one
// first).
struct DateFormatRun {
    int pos = 0;
    int len = 0;
};
DateFormatRun DateFormatSpan(char letter, std::string_view format);


// Reads day, month and year at the places of the runs of the short date format, each piece
// trimmed of blanks and read as an integer; a format without a year reads the year as 0. A year
// typed with one or two digits is moved into 1970..2069 (00 to 69 are 2000 to 2069). A piece that
// is not a number, or a date that does not exist, raises EConvertError.
TDateTime ParseShortDate(std::string_view s, const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
