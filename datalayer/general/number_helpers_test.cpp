// Tests of the integer powers and bit tests.
#include "datalayer/general/number_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// These tests pin the edges of the integer helpers: the last power that fits and the first that
// does not, exponents of zero or less, and positions just outside the valid range. Expected values
// are written out instead of being computed by the helper under test.
TEST(NumberHelpers, IntPower) {
    const struct {
        int32_t base, exp, result;
    } cases[] = {{2, 0, 1},  {2, -3, 1},         {2, 30, 1073741824}, {-2, 31, INT32_MIN},
                 {3, 4, 81}, {0, 5, 0},          {1, 1000000000, 1},  {-1, 7, -1},
                 {-1, 8, 1}, {10, 9, 1000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(IntPower(c.base, c.exp), c.result) << c.base << "^" << c.exp;
    // 2^31 is one more than the largest int32_t, while (-2)^31 in the table above just fits.
    EXPECT_THROW(IntPower(2, 31), EIntOverflow);
    EXPECT_THROW(IntPower(10, 10), EIntOverflow);
    EXPECT_THROW(IntPower(-2, 32), EIntOverflow);
}

TEST(NumberHelpers, RealPower) {
    EXPECT_EQ(RealPower(2, 31), 2147483648.0);
    EXPECT_EQ(RealPower(10, 20), 1e20);
    EXPECT_EQ(RealPower(-3, 3), -27.0);
    EXPECT_EQ(RealPower(7, 0), 1.0);
    // Both exponents run past the range of double, so only their parity decides the sign.
    EXPECT_EQ(RealPower(-2, 2001), -INFINITY);
    EXPECT_EQ(RealPower(-2, 2000), INFINITY);
}

TEST(NumberHelpers, PowerOf10) {
    int32_t expected = 1;
    for (int n = 0; n <= 9; ++n, expected *= 10)
        EXPECT_EQ(PowerOf10(n), expected);
    EXPECT_THROW(PowerOf10(10), ERangeError);
    EXPECT_THROW(PowerOf10(-1), ERangeError);
}

TEST(NumberHelpers, BitIsSet) {
    EXPECT_TRUE(BitIsSet(5, 1));
    EXPECT_FALSE(BitIsSet(5, 2));
    EXPECT_TRUE(BitIsSet(5, 3));
    EXPECT_TRUE(BitIsSet(0x40000000, 31));
    EXPECT_TRUE(BitIsSet(INT32_MIN, 32));
    // Every bit of -1 is set, so false can only come from the check of n.
    EXPECT_FALSE(BitIsSet(-1, 0));
    EXPECT_FALSE(BitIsSet(-1, 33));
}

} // namespace
} // namespace kv
