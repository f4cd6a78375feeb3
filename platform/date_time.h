// Date and time values as the suite's programs use them: days since 30 December 1899, time as
// the fraction of a day, formatted and parsed with explicit settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// Before 30 December 1899 the value is negative and its fraction is still the time of day:
// -1.25 is 29 December 1899 06:00.
using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Raises EConvertError "Invalid argument to date encode" for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
// Values are read to the millisecond, so 23:59:59.9999 is the next day at midnight. A value
// outside the years 1..9999 decodes as 0, 0, 0.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);
// Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
// Local date and time.
TDateTime Now();
TDateTime Date();

// The format letters d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm, "/" for
// the date separator, ":" for the time separator, "c" and "ddddd"/"t"/"tt", quoted literals;
// "m" after "h" is minutes.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const FormatSettings& settings = DefaultFormatSettings());
std::string DateToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());
std::string TimeToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());
std::string DateTimeToStr(TDateTime value, const FormatSettings& settings = DefaultFormatSettings());
// Day, month and year in the order of the short date format, split at the date separator; a
// two-digit year is taken in the century window of the current year (the 100 years from 50 years
// back). Day and month alone take the current year. Blanks around the parts are allowed.
bool TryStrToDate(std::string_view text, TDateTime& value,
                  const FormatSettings& settings = DefaultFormatSettings());
// Hour[:minute[:second[<decimal separator>fraction]]] with an optional "AM"/"PM".
bool TryStrToTime(std::string_view text, TDateTime& value,
                  const FormatSettings& settings = DefaultFormatSettings());
// A date, optionally followed by a time; or a time alone.
bool TryStrToDateTime(std::string_view text, TDateTime& value,
                      const FormatSettings& settings = DefaultFormatSettings());
// These raise EConvertError "'<text>' is not a valid date" (time, date and time).
TDateTime StrToDate(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
TDateTime StrToTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
