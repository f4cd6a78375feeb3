// Date and time values as the suite's programs use them: days since 30 December 1899, time as
// the fraction of a day, formatted and parsed with explicit settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Raises EConvertError "Invalid argument to date encode" for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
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
// two-digit year is taken in the century window of the current year.
bool TryStrToDate(std::string_view text, TDateTime& value, const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
