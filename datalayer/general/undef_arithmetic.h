// Arithmetic that knows the missing markers: an operand is missing by IsMissingFloat or
// IsMissingInt. Products and quotients are missing when an operand is (or the divisor is 0); sums
// and differences only when both are, a single missing operand counting as 0.
#pragma once

#include <cstdint>

namespace kv {

// Results MissingFloat when missing.
double UndefDiv(double x, double y);
double UndefPct(double x, double y);   // x / y * 100
double UndefPctOf(double x, double y); // x * y / 100
double UndefMul(double x, double y);
double UndefMulInt(int32_t i, double x);
double UndefDivInt(int32_t i, double y);
double UndefDivInts(int32_t a, int32_t b);
double UndefAdd(double x, double y);
double UndefSub(double x, double y);
double UndefNeg(double x);
double UndefAbs(double x);
double UndefIntToFloat(int32_t i);
// x rounded to decimals places, halves away from zero; a part cut off within 1e-6 of one half
// counts as one half, so 1.005 (stored a little below) rounds to 1.01 at 2 decimals.
double UndefRoundTo(int32_t decimals, double x);

// Results MissingInt when missing.
// EIntOverflow when the sum of two present operands leaves 32 bits.
int32_t UndefAddInt(int32_t a, int32_t b);
// Halves to the even neighbour; MissingInt also for |x| >= 2147483647 (never raises). A result of
// -2147483647 is MissingInt itself.
int32_t UndefRound(double x);
int32_t UndefDivIntRound(int32_t i, double y);
int32_t UndefMulIntRound(int32_t i, double x);
// |i|; MissingInt for MissingInt and for -2147483648, which has no positive counterpart.
int32_t UndefAbsInt(int32_t i);

inline void UndefInc(double& sum, double x) {
    sum = UndefAdd(sum, x);
}
// A missing limit or value never excludes: both tests pass when an operand is missing.
bool UndefGE(double x, double y);
bool UndefLT(double x, double y);
// x when it is present and beyond y, otherwise y.
double UndefMax(double x, double y);
double UndefMin(double x, double y);

} // namespace kv
