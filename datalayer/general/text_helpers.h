// Text helpers: blank trimming, byte compares, character fields, the column-filter tokenizer,
// month-and-day texts and time-stamp texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/general/date_records.h"
#include "platform/format_settings.h"

namespace kv {

// Removes leading and trailing blanks (character 32 only; tabs stay).
void TrimBlanks(std::string& s);
// The first n bytes of a and b are equal; true for n <= 0.
bool SameBytes(const void* a, const void* b, int n);
// Copies the UTF-8 text s into the character field dest as Windows-1252 with a terminating zero,
// cut to maxLen characters; dest must hold maxLen + 1 bytes.
void StrToCharBuf(char* dest, int maxLen, std::string_view s);

// The column filter's tokenizer. Both scan s with a quote state toggled at every apostrophe.
// CutAtSemicolon: part is the text before the first ';' outside quotes, and s loses it and the ';'.
void CutAtSemicolon(std::string& s, std::string& part);
// CutToken: stops just after a '?' (s also loses the next character unless it is '.' or '<') or
// at a '.' or '<', which stays at the front of s.
void CutToken(std::string& s, std::string& part);

// The short date format without its year: year letters and blanks removed, doubled date
// separators reduced to one and a separator at either end dropped ("dd-MM-yyyy" gives "dd-MM").
std::string DayMonthFormat(const FormatSettings& settings = DefaultFormatSettings());

// Day and month of the year 1996 in the short date format without its year; the settings are
// not changed. Raises EConvertError for a day or month that does not exist.
std::string MonthDayToStr(int month, int day, const FormatSettings& settings = DefaultFormatSettings());

// "year:month:day::hour:minute:second:fraction" in plain decimal numbers.
std::string TimestampToStr(const TTimeStampRec& stamp);

// The first n characters of a UTF-8 text (all of it when shorter).
std::string CutChars(const std::string& s, int32_t n);

} // namespace kv
