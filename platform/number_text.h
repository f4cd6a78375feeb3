// Numbers to text and back with explicit separators, and the suite's two rounding rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// Rounds to the nearest integer, a half to the even neighbour (the suite's Round). Raises
// ERangeError "Invalid floating point operation" for NaN and values outside 64 bits.
int64_t Round(double x);
// Rounds to the given number of decimals (negative: to tens, hundreds, ...), a half away from zero
// (the rule of formatted output). The value is read at 15 significant digits first, so 1.005 is
// the half it looks like and becomes 1.01.
double RoundHalfAway(double x, int decimals);

std::string IntToStr(int64_t value);
// Optional blanks before the number, a sign, decimal digits or "$"/"0x" and hexadecimal digits;
// nothing after. False when the text is not such a number or does not fit 32 bits.
bool TryStrToInt(std::string_view text, int32_t& value);
// Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Delphi's float formats: general (shortest of fixed and exponent form), exponent ("-d,ddE+ddd"),
// fixed ("-ddd,dd") and number (fixed with thousand separators).
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// precision: significant digits (1..18; a double carries 15 for sure, and values are read at 15
// digits before any rounding so that the digits shown agree with FloatToStr). digits: decimals for
// ffFixed and ffNumber (0..18), the minimum number of exponent digits for the others (0..4).
// Halves round away from zero; a negative value that rounds to zero shows no "-". Fixed and
// number forms fall back to the general form when the value has more than precision integer digits.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& settings = DefaultFormatSettings());

// Up to 15 significant digits, no thousand separators, exponent form ("1,5E20", "1E-5") when the
// decimal exponent is 15 or more or below -4.
std::string FloatToStr(double value, const FormatSettings& settings = DefaultFormatSettings());
// Blanks around the number are allowed; the decimal separator is the settings' one.
bool TryStrToFloat(std::string_view text, double& value,
                   const FormatSettings& settings = DefaultFormatSettings());
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

// Picture formats: "0" digit, "#" optional digit, "." decimal point, "," thousand separators,
// "E+"/"E-" exponent, quoted literals, and ";" sections for positive;negative;zero. Halves round
// away from zero; a value that rounds to zero takes the zero section and shows no "-". An empty
// picture, or a value with more than 18 integer digits in a fixed picture, gives FloatToStr.
std::string FormatFloat(std::string_view picture, double value,
                        const FormatSettings& settings = DefaultFormatSettings());

// Fixed-point text with thousand separators (the "%n" form): digits decimals, halves away from zero.
std::string FormatNumber(double value, int digits, const FormatSettings& settings = DefaultFormatSettings());

// The shortest text that reads back to the same double, with "." (SQL texts and key literals).
std::string FloatToSqlText(double value);

} // namespace kv
