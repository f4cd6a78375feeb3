// The decimal digits of integers that field Tags use as grid flags, and the visible position of
// a client dataset's index field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class TField;
class TClientDataSet;

// 10 to the power n; 1 for n <= 0. Raises EIntOverflow beyond 32 bits.
int32_t PowerOfTen(int n);
// Keeps the digits above position upto and below position pos (1 = ones), clears pos..upto and
// adds digit x 10^(pos-1). Raises EIntOverflow when the result leaves 32 bits.
void SetDecimalDigit(int32_t& value, int pos, int upto, int digit);
// Digit 7 (the millions) set to 1 / to 0: the cell is not editable in the grid.
int32_t LockFieldTag(int32_t tag);
int32_t UnlockFieldTag(int32_t tag);
// [0] ones != 0, [1] tens != 0, [2] (Tag mod 10000) div 100, [3] (Tag mod 100000) div 10000,
// [4]..[7] digits 6 to 9 != 0.
void DecodeFieldTag(const TField& field, std::array<uint8_t, 8>& flags);
// Text itself when it holds no ";", else the text before the first separator.
std::string FirstListItem(const std::string& text, char separator);
// The first field of the current index among the visible fields (0-based); -1 without index or
// when that field is not visible.
int VisibleIndexFieldNo(const TClientDataSet& cds);

} // namespace kv
