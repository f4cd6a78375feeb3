// Arithmetic that knows the missing markers.
#include "datalayer/general/undef_arithmetic.h"

#include <cmath>
#include <limits>

#include "datalayer/general/missing_values.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

// Calculates with doubles and 32-bit integers in which a marker value stands for missing. The
// markers are ordinary numbers, so operands are tested before the calculation; otherwise a marker
// would blend into a normal-looking result. Functions returning double answer with MissingFloat,
// those returning int32_t with MissingInt. The rounded quotient and product calculate in double
// and leave the range test to UndefRound.
double UndefDiv(double x, double y) {
    if (IsMissingFloat(x) || IsMissingFloat(y) || y == 0.0)
        return MissingFloat;
    return x / y;
}

double UndefPct(double x, double y) {
    if (IsMissingFloat(x) || IsMissingFloat(y) || y == 0.0)
        return MissingFloat;
    return x / y * 100;
}

double UndefPctOf(double x, double y) {
    // A y of 0 needs no test here, because nothing is divided by it: 0 percent of 200 is 0.
    if (IsMissingFloat(x) || IsMissingFloat(y))
        return MissingFloat;
    return x * y / 100;
}

double UndefMul(double x, double y) {
    if (IsMissingFloat(x) || IsMissingFloat(y))
        return MissingFloat;
    return x * y;
}

double UndefMulInt(int32_t i, double x) {
    if (IsMissingInt(i) || IsMissingFloat(x))
        return MissingFloat;
    return i * x;
}

double UndefDivInt(int32_t i, double y) {
    if (IsMissingInt(i) || IsMissingFloat(y) || y == 0.0)
        return MissingFloat;
    return i / y;
}

double UndefDivInts(int32_t a, int32_t b) {
    if (IsMissingInt(a) || IsMissingInt(b) || b == 0)
        return MissingFloat;
    // The cast forces a real division: 7 and 2 give 3.5 instead of 3.
    return static_cast<double>(a) / b;
}

double UndefAdd(double x, double y) {
    const bool xMissing = IsMissingFloat(x);
    const bool yMissing = IsMissingFloat(y);
    if (xMissing && yMissing)
        return MissingFloat;
    return (xMissing ? 0.0 : x) + (yMissing ? 0.0 : y);
}

double UndefSub(double x, double y) {
    const bool xMissing = IsMissingFloat(x);
    const bool yMissing = IsMissingFloat(y);
    if (xMissing && yMissing)
        return MissingFloat;
    // At most one operand is missing here, and it counts as 0: a missing x and a y of 5 give -5.
    return (xMissing ? 0.0 : x) - (yMissing ? 0.0 : y);
}

double UndefNeg(double x) {
    // The marker is returned as it is, since negating it would no longer equal MissingFloat.
    return IsMissingFloat(x) ? MissingFloat : -x;
}

double UndefAbs(double x) {
    return IsMissingFloat(x) ? MissingFloat : std::fabs(x);
}

double UndefIntToFloat(int32_t i) {
    return IsMissingInt(i) ? MissingFloat : static_cast<double>(i);
}

double UndefRoundTo(int32_t decimals, double x) {
    if (IsMissingFloat(x))
        return MissingFloat;
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    double whole = std::trunc(scaled);
    // For 1.005 at 2 decimals, scaled is just under 100.5, whole is 100 and cut just under 0.5.
    // The tolerance below lifts whole to 101, giving 1.01. Truncation goes toward zero, so a
    // negative x steps by -1: -2.5 becomes -2, then -3.
    const double cut = std::fabs(scaled - whole);
    if (cut >= 0.5 || std::fabs(cut - 0.5) < 1e-6)
        whole += x > 0 ? 1.0 : -1.0;
    return whole / scale;
}

int32_t UndefAbsInt(int32_t i) {
    // The smallest value must be caught before the negation below, which would overflow.
    if (IsMissingInt(i) || i == std::numeric_limits<int32_t>::min())
        return MissingInt;
    return i < 0 ? -i : i;
}

int32_t UndefAddInt(int32_t a, int32_t b) {
    if (IsMissingInt(a) && IsMissingInt(b))
        return MissingInt;
    if (IsMissingInt(a))
        return b;
    if (IsMissingInt(b))
        return a;
    int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw EIntOverflow("Integer overflow");
    return sum;
}

int32_t UndefRound(double x) {
    // The negated test also sends NaN to MissingInt.
    if (IsMissingFloat(x) || !(std::fabs(x) < 2147483647.0))
        return MissingInt;
    // The range test leaves |x| below 2147483647, so the rounded value is at most 2147483647 in
    // size and fits the cast.
    return static_cast<int32_t>(Round(x));
}

int32_t UndefDivIntRound(int32_t i, double y) {
    if (IsMissingInt(i) || IsMissingFloat(y) || y == 0.0)
        return MissingInt;
    return UndefRound(i / y);
}

int32_t UndefMulIntRound(int32_t i, double x) {
    if (IsMissingInt(i) || IsMissingFloat(x))
        return MissingInt;
    // The product is formed in double, so a large one cannot overflow before UndefRound tests its
    // range.
    return UndefRound(i * x);
}

bool UndefGE(double x, double y) {
    return IsMissingFloat(x) || IsMissingFloat(y) || x >= y;
}

bool UndefLT(double x, double y) {
    return IsMissingFloat(x) || IsMissingFloat(y) || x < y;
}

double UndefMax(double x, double y) {
    return x > y && !IsMissingFloat(x) ? x : y;
}

// The marker is a very low number, so a missing y wins the comparison: 5 and missing give missing,
// whereas UndefMax gives 5 for the same pair.
double UndefMin(double x, double y) {
    return x < y && !IsMissingFloat(x) ? x : y;
}

} // namespace kv
