// Numbers to text and back with explicit separators, and the suite's two rounding rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// Rounds to the nearest integer, a half to the even neighbour (the suite's Round).
int64_t Round(double x);
// Rounds to the given number of decimals, a half away from zero (the rule of formatted output).
double RoundHalfAway(double x, int decimals);

std::string IntToStr(int64_t value);
// Optional blanks before the number, a sign, decimal digits or "$"/"0x" and hexadecimal digits;
// nothing after. False when the text is not such a number or does not fit 32 bits.
bool TryStrToInt(std::string_view text, int32_t& value);
// Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);

// Up to 15 significant digits, no thousand separators, exponent form for very large or small.
std::string FloatToStr(double value, const FormatSettings& settings = DefaultFormatSettings());
// Blanks around the number are allowed; the decimal separator is the settings' one.
bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings = DefaultFormatSettings());
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

// Picture formats: "0" digit, "#" optional digit, "." decimal point, "," thousand separators,
// "E+"/"E-" exponent, quoted literals, and ";" sections for positive;negative;zero.
std::string FormatFloat(std::string_view picture, double value,
                        const FormatSettings& settings = DefaultFormatSettings());

// Fixed-point text with thousand separators (the "%n" form): digits decimals, halves away from zero.
std::string FormatNumber(double value, int digits, const FormatSettings& settings = DefaultFormatSettings());

// The shortest text that reads back to the same double, with "." (SQL texts and key literals).
std::string FloatToSqlText(double value);

} // namespace kv
