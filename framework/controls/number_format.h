// Fixed-point texts of integer and real record fields, thousand separators and the hexadecimal
// reader of help contexts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace kv {

// The text of a value too wide for its column.
inline constexpr std::string_view FieldErrorText = "Error";

// x rounded to decimals places, a half away from zero, with exactly decimals fraction digits
// after the decimal separator ("0,05", "-0,05"). A value with more than intDigits + decimals
// digits (at most 18) gives "Error", and so does a value that is not finite.
std::string FormatFloatFixed(int intDigits, int decimals, double x,
                             const FormatSettings& settings = DefaultFormatSettings());

// A 32-bit field holding value / 10^decimals in a column of width characters; MissingInt gives
// the empty text. The text always carries exactly decimals fraction digits, so the number field
// (the 'N' letter, "padded to the decimals") reads the same.
std::string FormatIntegerField(int32_t value, int width, int decimals,
                               const FormatSettings& settings = DefaultFormatSettings());
std::string FormatNumberField(int32_t value, int width, int decimals,
                              const FormatSettings& settings = DefaultFormatSettings());
// A double field; only the exact MissingFloat marker gives the empty text, so a value near it is
// formatted (and is too wide: "Error").
std::string FormatRealField(double value, int width, int decimals,
                            const FormatSettings& settings = DefaultFormatSettings());

// Groups the integer digits of a number text by three with the thousand separator; a leading
// "+" is dropped. A text whose integer part is not all digits ("Error", a text that already has
// separators) is returned unchanged, so it cannot be broken apart.
std::string InsertThousandSeparators(std::string_view s,
                                     const FormatSettings& settings = DefaultFormatSettings());
// Deletes every thousand separator.
std::string RemoveThousandSeparators(std::string_view s,
                                     const FormatSettings& settings = DefaultFormatSettings());

// The most digits a numeric edit's text may hold at all.
inline constexpr int MaxTypedDigits = 18;

// The sign, integer digits and fraction digits of a numeric edit's text, thousand separators
// removed; an empty text is valid and has no digits. This is the typing rule: false when a part is
// not all digits (a second separator fails here), when the edit has no precision yet and the text
// has digits, or more than MaxTypedDigits digits in all. A text that breaks only the value's
// limits (a sign below a minimum of 0, more integer digits than the precision, more fraction
// digits than the edit's decimals) is valid here: the edit refuses it with its box when the value
// is checked, so a keystroke is never dropped with only a beep, nor what was typed turned into
// another number.
bool SplitNumberText(std::string_view text, int precision, std::string& intPart, std::string& fracPart,
                     bool& positive, const FormatSettings& settings = DefaultFormatSettings());
// How many integer digits a split text holds, leading zeros not counted.
int SignificantIntegerDigits(const std::string& intPart);

// Reads at most the first eight characters as hexadecimal digits; any other character counts as
// the digit 0 ("1G" is 16). Eight digits wrap into the sign bit ("FFFFFFFF" is -1).
int32_t HexToInt(std::string_view s);

} // namespace kv
