// Integer powers, powers of ten and bit tests.
#pragma once

#include <cstdint>

namespace kv {

// base multiplied exp times, starting from 1 (1 for exp <= 0); EIntOverflow when the result
// leaves the 32-bit range.
int32_t IntPower(int32_t base, int32_t exp);
// The same power as a real, without overflow check.
double RealPower(int32_t base, int32_t exp);
// 10 to the power n for n = 0..9; ERangeError for any other n.
int32_t PowerOf10(int n);
// Bit n - 1 of mask, for n from 1 to 32; false for any other n.
bool BitIsSet(int32_t mask, int n);

} // namespace kv
