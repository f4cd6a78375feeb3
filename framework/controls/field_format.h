// A record field, chosen by its one-letter type, as display text; Boolean and character fields
// and the bit helpers of Boolean bit fields.
#pragma once

#include <cstdint>
#include <string>

#include "platform/format_settings.h"

namespace kv {

// Dispatches on the type letter (data points at the field in the record; nullptr gives ""):
//   'B' Boolean, width non-zero for upper case, decimals the bit number (0: a 'J'/'N' character)
//   'C', 'P' zero-terminated Windows-1252 characters
//   'D' 6-byte date, width the date mode      'S' 16-byte time stamp      'T' 6-byte time
//   'I' 32-bit fixed-point                    'L' 32-bit integer (width 9, no decimals)
//   'N' 32-bit fixed-point, padded decimals   'R' double
// Any other letter gives the empty text. A time or stamp that cannot exist gives "Error".
std::string FormatField(char typeLetter, const void* data, int width, int decimals,
                        const FormatSettings& settings = DefaultFormatSettings());

// "I" for true and "O" for false (the symbol font's marks), "i"/"o" when upper is false. Bit
// number 0 reads a character field, true for 'J' or 'j'; bit numbers 1..32 read that bit of a
// 32-bit field (1 the lowest).
std::string FormatBoolField(const void* data, bool upper, int bitNo);
// The zero-terminated Windows-1252 bytes as UTF-8 text.
std::string FormatCharField(const char* data);
std::string FormatPCharField(const char* data);

// Bit bitNo counted from 1 (the lowest bit); a number outside 1..32 is never set and never changed.
bool IsBitSet(int32_t value, int bitNo);
void SetBit(int32_t& value, int bitNo, bool on);

} // namespace kv
