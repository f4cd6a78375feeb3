/*
 * Checks the missing-value rules, rounding, printed texts and date decoding against fixed results.
 * The formatters are called without settings, so the expected texts also pin the defaults: a point
 * between thousands, a comma before decimals and day-month-year dates.
 */
#include "reports/framework/value_helpers.h"

#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace kv::reports {
namespace {

constexpr double M = MissingReal;

TEST(ValueHelpersTest, MissingRealIsRecognisedByItsQuotient) {
    // The quotients 2 and 0.2 lie inside the accepted range, while -1e124 and -1e126 lie at its
    // ends, 0.1 and 10, which are excluded.
    struct Case {
        double x;
        bool missing;
    } cases[] = {{-1e125, true},  {-2e125, true}, {-0.2e125, true}, {-1e124, false},
                 {-1e126, false}, {0, false},     {1e125, false},   {5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsMissingReal(c.x), c.missing) << c.x;
    EXPECT_TRUE(IsMissingInt(-2147483647));
    // The integer marker is matched exactly, so its neighbour, the lowest int32_t, is an ordinary
    // value.
    EXPECT_FALSE(IsMissingInt(-2147483647 - 1));
}

TEST(ValueHelpersTest, ArithmeticLeavesOutMissingOperandsByEachRule) {
    EXPECT_EQ(AddM(M, 5), 5);
    EXPECT_EQ(AddM(5, M), 5);
    EXPECT_EQ(AddM(M, M), M);
    EXPECT_EQ(AddM(2, 3), 5);
    EXPECT_EQ(SubM(M, 5), -5);
    EXPECT_EQ(SubM(5, M), 5);
    EXPECT_EQ(SubM(M, M), M);
    EXPECT_EQ(MulM(M, 5), M);
    EXPECT_EQ(MulM(5, M), M);
    EXPECT_EQ(MulM(2, 3), 6);
    EXPECT_EQ(MulSkipM(M, 5), 5);
    EXPECT_EQ(MulSkipM(5, M), 5);
    EXPECT_EQ(MulSkipM(M, M), M);
    EXPECT_EQ(DivM(10, 0), 0);
    // Missing takes precedence over the zero divisor, which alone gives 0 in the line before.
    EXPECT_EQ(DivM(M, 0), M);
    EXPECT_EQ(DivM(10, M), M);
    EXPECT_EQ(DivM(10, 4), 2.5);
    EXPECT_EQ(MulIntRealM(MissingInt, 2), M);
    EXPECT_EQ(MulIntRealM(3, M), M);
    EXPECT_EQ(MulIntRealM(3, 1.5), 4.5);
    EXPECT_EQ(AddIntM(MissingInt, 5), 5);
    EXPECT_EQ(AddIntM(5, MissingInt), 5);
    EXPECT_EQ(AddIntM(MissingInt, MissingInt), MissingInt);
    // Differs from SubM, which gives -5 for the same operands.
    EXPECT_EQ(SubIntM(MissingInt, 5), 5);
    EXPECT_EQ(SubIntM(7, MissingInt), 7);
    EXPECT_EQ(SubIntM(7, 5), 2);
    EXPECT_EQ(SubIntM(MissingInt, MissingInt), MissingInt);
    EXPECT_EQ(IntToRealM(MissingInt), M);
    EXPECT_EQ(IntToRealM(4), 4.0);
}

TEST(ValueHelpersTest, RoundToNRoundsHalvesAwayFromZero) {
    EXPECT_EQ(RoundToN(0, 2.5), 3);
    EXPECT_EQ(RoundToN(0, -2.5), -3);
    EXPECT_EQ(RoundToN(1, 0.04), 0);
    EXPECT_EQ(RoundToN(0, 2.4), 2);
    // Compared with a small tolerance, since neither 1.235 nor 1.24 is exact in binary.
    EXPECT_DOUBLE_EQ(RoundToN(2, 1.235), 1.24);
    EXPECT_EQ(RoundToN(2, M), M);
    EXPECT_EQ(Power10(3), 1000);
    EXPECT_EQ(Power10(0), 1);
    // A negative exponent runs the loop no times and gives 1, not a fraction.
    EXPECT_EQ(Power10(-2), 1);
}

TEST(ValueHelpersTest, FormatsUseTheSuitesSeparatorsAndTheirMissingTexts) {
    EXPECT_EQ(FmtInt(1500), "1.500");
    EXPECT_EQ(FmtReal0(1500.4), "1.500");
    EXPECT_EQ(FmtReal1(1234.56), "1.234,6");
    EXPECT_EQ(FmtReal2(-0.5), "-0,50");
    EXPECT_EQ(FmtReal0(M), " ");
    EXPECT_EQ(FmtInt(MissingInt), " ");
    EXPECT_EQ(FmtIntPlain(1500), "1500");
    EXPECT_EQ(FmtIntGeneral(42), "42");
    EXPECT_EQ(FmtFixed0(M), "-");
    // 1500.25 is exact in binary, so this is a true half and shows that it rounds up.
    EXPECT_EQ(FmtFixed1(1500.25), "1500,3");
    EXPECT_EQ(FmtFixed3(2), "2,000");
    EXPECT_EQ(FmtYear2(2004), "04");
    EXPECT_EQ(FmtYear2(2010), "10");
    EXPECT_EQ(FmtYear2(7), "07");
    EXPECT_EQ(FmtYear2(MissingInt), "-");
    EXPECT_EQ(FmtJaNej(true), "Ja");
    EXPECT_EQ(FmtJaNej(false), "Nej");
    // The double nearest 1.005 lies just below it, so this result needs rounding by decimal
    // digits, not by the binary value.
    EXPECT_EQ(FmtTwoDecimals(1.005), "1,01");
    EXPECT_EQ(FmtTwoDecimals(M), "");
    EXPECT_EQ(FmtUp2(1.2341), "1,24");
    EXPECT_EQ(FmtUp2(-1.2341), "-1,24");
    EXPECT_EQ(FmtUp2(1.23), "1,23");
    EXPECT_EQ(FmtUp2(M), "");
    EXPECT_EQ(FmtDate(EncodeDate(2004, 8, 1)), "01-08-2004");
    EXPECT_EQ(FmtDate(EncodeDate(1901, 1, 1)), "");
}

TEST(ValueHelpersTest, MissingDatesAreDayOneOf1901AtAnyTimeAndDaysUpToZero) {
    // Half a day added is noon, still on the marker date.
    EXPECT_TRUE(IsMissingDate(EncodeDate(1901, 1, 1) + 0.5));
    EXPECT_FALSE(IsMissingDate(EncodeDate(1901, 1, 2)));
    EXPECT_TRUE(IsMissingDate(0));
    EXPECT_TRUE(IsMissingDate(-3));
    uint16_t y, m, d;
    DecodeDateM(EncodeDate(2004, 2, 29) + 0.75, y, m, d);
    // Packs the three parts into one number so that one comparison covers them; the time of 0.75
    // must not move the leap day.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20040229);
    DecodeDateM(-693594.0, y, m, d);
    // The parts are unsigned, so a sum of 0 means that all three are 0.
    EXPECT_EQ(y + m + d, 0);
    // One day later is the first valid date, 1 January 0001, packed as 10101.
    DecodeDateM(-693593.0, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
}

} // namespace
} // namespace kv::reports
