// Tests of the arithmetic that knows the missing markers.
#include "datalayer/general/undef_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datalayer/general/missing_values.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the missing-marker arithmetic against tables and single calls, with short names for the
// markers. The two-operand functions that return a double share one signature, so a single table
// of function pointers drives them. Integer operands, rounding, comparisons and running sums have
// their own tests. Missing results are mostly compared exactly, because a function must return the
// marker itself and not just some value that counts as missing.
constexpr double M = MissingFloat;
constexpr int32_t MI = MissingInt;
// Infinity and NaN feed the range test of UndefRound, where a direct cast to an integer would be
// undefined.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One row is one call; name only labels the failure message, since a function pointer prints
// nothing useful.
struct RealCase {
    const char* name;
    double (*op)(double, double);
    double x, y;
    double expected; // MissingFloat when the result must be missing
};

TEST(UndefArithmetic, RealOperations) {
    // The rows with -0.0 show that it counts as a zero divisor. The value -9e125 counts as missing
    // without being spelled as the marker, while NormFloat counts as present. Max and Min differ
    // when only y is missing: Max gives 5, Min gives the marker.
    const RealCase cases[] = {
        {"Div", UndefDiv, 6, 3, 2},
        {"Div", UndefDiv, 6, 0, M},
        {"Div", UndefDiv, 6, -0.0, M},
        {"Div", UndefDiv, M, 3, M},
        {"Div", UndefDiv, 6, M, M},
        {"Div", UndefDiv, -5e124, 1, M}, // missing by ratio, not only the exact marker
        {"Div", UndefDiv, NormFloat, 1, NormFloat},
        {"Pct", UndefPct, 1, 4, 25},
        {"Pct", UndefPct, 6, 0, M},
        {"Pct", UndefPct, M, 4, M},
        {"PctOf", UndefPctOf, 200, 5, 10},
        {"PctOf", UndefPctOf, 200, 0, 0},
        {"PctOf", UndefPctOf, 200, M, M},
        {"Mul", UndefMul, 3, 4, 12},
        {"Mul", UndefMul, M, 4, M},
        {"Mul", UndefMul, 3, M, M},
        {"Add", UndefAdd, M, 5, 5},
        {"Add", UndefAdd, 5, M, 5},
        {"Add", UndefAdd, M, M, M},
        {"Add", UndefAdd, 2, 3, 5},
        {"Add", UndefAdd, -9e125, 1.5, 1.5},
        {"Sub", UndefSub, M, 5, -5},
        {"Sub", UndefSub, 5, M, 5},
        {"Sub", UndefSub, M, M, M},
        {"Sub", UndefSub, 5, 3, 2},
        {"Max", UndefMax, M, 5, 5},
        {"Max", UndefMax, 5, M, 5},
        {"Max", UndefMax, 3, 5, 5},
        {"Max", UndefMax, 5, 3, 5},
        {"Min", UndefMin, M, 5, 5},
        {"Min", UndefMin, 5, M, M},
        {"Min", UndefMin, 3, 5, 3},
        {"Min", UndefMin, 5, 3, 3},
    };
    for (const RealCase& c : cases) {
        const double r = c.op(c.x, c.y);
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so it would accept a value
        // merely close to the marker; the marker therefore gets the exact comparison.
        if (c.expected == M)
            EXPECT_EQ(r, M) << c.name << "(" << c.x << ", " << c.y << ")";
        else
            EXPECT_DOUBLE_EQ(r, c.expected) << c.name << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(UndefArithmetic, UnaryAndIntegerOperandOperations) {
    EXPECT_EQ(UndefNeg(2), -2);
    EXPECT_EQ(UndefNeg(M), M);
    EXPECT_EQ(UndefAbs(-3), 3);
    EXPECT_EQ(UndefAbs(M), M);
    EXPECT_EQ(UndefIntToFloat(5), 5.0);
    EXPECT_EQ(UndefIntToFloat(MI), M);
    // NormInt lies one above the marker and must convert like any other number.
    EXPECT_EQ(UndefIntToFloat(NormInt), -2147483646.0);

    EXPECT_EQ(UndefMulInt(3, 2.5), 7.5);
    EXPECT_EQ(UndefMulInt(MI, 2), M);
    EXPECT_EQ(UndefMulInt(3, M), M);
    EXPECT_EQ(UndefDivInt(7, 2), 3.5);
    EXPECT_EQ(UndefDivInt(7, 0), M);
    EXPECT_EQ(UndefDivInt(MI, 2), M);
    EXPECT_EQ(UndefDivInt(7, M), M);
    // Two integers must still give a fraction, so 3.5 rules out integer division.
    EXPECT_EQ(UndefDivInts(7, 2), 3.5);
    EXPECT_EQ(UndefDivInts(7, 0), M);
    EXPECT_EQ(UndefDivInts(MI, 2), M);
    EXPECT_EQ(UndefDivInts(7, MI), M);
}

TEST(UndefArithmetic, AddIntCountsOneMissingOperandAsZeroAndRaisesOnOverflow) {
    EXPECT_EQ(UndefAddInt(MI, 3), 3);
    EXPECT_EQ(UndefAddInt(3, MI), 3);
    EXPECT_EQ(UndefAddInt(MI, MI), MI);
    EXPECT_EQ(UndefAddInt(-4, 3), -1);
    EXPECT_THROW(UndefAddInt(2147483647, 1), EIntOverflow);
    // The smallest int32_t is not the marker, which is one higher. It therefore counts as present
    // and the sum overflows.
    EXPECT_THROW(UndefAddInt(std::numeric_limits<int32_t>::min(), -1), EIntOverflow);
}

TEST(UndefArithmetic, RoundHalvesToEvenAndGivesMissingOutOfRange) {
    struct Case {
        double x;
        int32_t expected;
    };
    // 2.5 goes down to 2 and 3.5 up to 4, each to its even neighbour. The rows around 2147483647
    // fix the border: 2147483646.4 still rounds, while 2147483647.0 is already missing on both
    // sides of zero.
    const Case cases[] = {
        {-2.5, -2},
        {2.5, 2},
        {3.5, 4},
        {-3.5, -4},
        {0.49, 0},
        {-0.6, -1},
        {2147483646.4, 2147483646},
        {2147483647.0, MI},
        {-2147483647.0, MI},
        {-2147483646.4, -2147483646},
        {M, MI},
        {1e300, MI},
        {-1e300, MI},
        {Inf, MI},
        {NaN, MI},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UndefRound(c.x), c.expected) << c.x;
}

TEST(UndefArithmetic, RoundedQuotientsAndProducts) {
    // The quotient is 2.5 and goes to the even 2; the next one, 3.5, goes to 4.
    EXPECT_EQ(UndefDivIntRound(5, 2), 2);
    EXPECT_EQ(UndefDivIntRound(7, 2), 4);
    EXPECT_EQ(UndefDivIntRound(5, 0), MI);
    EXPECT_EQ(UndefDivIntRound(MI, 2), MI);
    EXPECT_EQ(UndefDivIntRound(5, M), MI);
    // The quotient 4294967294 does not fit 32 bits and gives the marker, not an exception.
    EXPECT_EQ(UndefDivIntRound(2147483647, 0.5), MI);
    // The product 1.5 rounds to 2, and 2.5 in the next line also rounds to 2.
    EXPECT_EQ(UndefMulIntRound(3, 0.5), 2);
    EXPECT_EQ(UndefMulIntRound(5, 0.5), 2);
    EXPECT_EQ(UndefMulIntRound(MI, 1), MI);
    EXPECT_EQ(UndefMulIntRound(5, M), MI);
}

TEST(UndefArithmetic, ComparisonsLetAMissingOperandPass) {
    // The marker is far below 5, so a plain comparison would fail here; it passes only because
    // missing operands are let through.
    EXPECT_TRUE(UndefGE(M, 5));
    EXPECT_TRUE(UndefGE(5, M));
    EXPECT_TRUE(UndefGE(5, 5));
    EXPECT_FALSE(UndefGE(4, 5));
    EXPECT_TRUE(UndefLT(M, 5));
    EXPECT_TRUE(UndefLT(5, M));
    EXPECT_TRUE(UndefLT(4, 5));
    EXPECT_FALSE(UndefLT(5, 5));
}

TEST(UndefArithmetic, IncAccumulatesPresentValues) {
    // Starting from the marker instead of 0 keeps "nothing added yet" apart from a sum of zero.
    // The first present value replaces the marker, and later missing values change nothing.
    double sum = M;
    UndefInc(sum, M);
    EXPECT_EQ(sum, M);
    UndefInc(sum, 5);
    EXPECT_EQ(sum, 5);
    UndefInc(sum, M);
    EXPECT_EQ(sum, 5);
    UndefInc(sum, 2.5);
    EXPECT_EQ(sum, 7.5);
}

TEST(UndefArithmetic, RoundToMovesHalvesAwayFromZeroAndCountsNearHalvesAsHalves) {
    // 2.4999999 is 1e-7 short of the half, inside the 1e-6 tolerance, and becomes 3; 2.4999 is
    // 1e-4 short and becomes 2. For -0.05 at 1 decimal the scaled value is -0.5, which moves away
    // from zero to -1 and gives -0.1.
    struct {
        int32_t decimals;
        double x, expected;
    } const cases[] = {
        {2, 1.005, 1.01}, {0, -2.5, -3.0},  {1, 0.04, 0.0},     {0, 2.4999999, 3.0},
        {0, 2.4999, 2.0}, {1, -0.05, -0.1}, {2, 12.344, 12.34}, {0, 0.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(UndefRoundTo(c.decimals, c.x), c.expected) << c.decimals << " " << c.x;
    EXPECT_TRUE(IsMissingFloat(UndefRoundTo(2, MissingFloat)));
}

TEST(UndefArithmetic, AbsIntIsMissingWhereNoPositiveValueExists) {
    EXPECT_EQ(UndefAbsInt(-7), 7);
    EXPECT_EQ(UndefAbsInt(7), 7);
    EXPECT_EQ(UndefAbsInt(MissingInt), MissingInt);
    // The positive 2147483648 does not fit int32_t, so the marker is returned.
    EXPECT_EQ(UndefAbsInt(std::numeric_limits<int32_t>::min()), MissingInt);
}

} // namespace
} // namespace kv
