// Tests of the missing-value markers, their comparisons and conversions.
#include "datalayer/general/missing_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/platform_errors.h"

namespace kv {

// GoogleTest finds this overload through the namespace of TDateRec, so it has to stand outside the
// unnamed namespace; the failure messages below then show dates as year-month-day.
void PrintTo(const TDateRec& d, std::ostream* os) {
    *os << d.year << "-" << d.month << "-" << d.day;
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(MissingValues, MarkersHaveTheirStoredValues) {
    // These values are in every database and record file.
    EXPECT_EQ(MissingInt, static_cast<int32_t>(0x80000001u));
    // NormInt lies one above MissingInt, and the lowest 32-bit value, -2147483648, is neither of
    // them.
    EXPECT_EQ(NormInt, static_cast<int32_t>(0x80000002u));
    EXPECT_EQ(MissingFloat, -1e125);
    EXPECT_EQ(NormFloat, -1e123);
    EXPECT_EQ(MissingDate, (TDateRec{1901, 1, 1}));
    EXPECT_EQ(MissingTime, (TTimeRec{99, 99, 99}));
    EXPECT_EQ(MissingTimestamp, (TTimeStampRec{1901, 1, 1, 0, 0, 0, 0}));
}

TEST(MissingValues, RealMarkersAreRecognisedByRatio) {
    struct Case {
        double x;
        bool missing;
        bool norm;
    };
    // Each marker is tried with itself, with values inside its window and with the limits. For
    // MissingFloat, -5e124 has ratio 0.5 and -9e125 ratio 9, both inside; -1e124 and -1e126 have
    // 0.1 and 10 and are out. 1e125 has the right size but the wrong sign.
    const Case cases[] = {
        {-1e125, true, false},  {-5e124, true, false}, {-9e125, true, false}, {-1e124, false, false},
        {-1e126, false, false}, {0, false, false},     {-1e123, false, true}, {-5e122, false, true},
        {-1e122, false, false}, {1e125, false, false}, {NaN, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMissingFloat(c.x), c.missing) << c.x;
        EXPECT_EQ(IsNormFloat(c.x), c.norm) << c.x;
    }
}

// Beside each marker stands a near neighbour that differs in one field or by one, since these
// tests are exact where the reals have a window.
TEST(MissingValues, IntegerAndRecordTests) {
    EXPECT_TRUE(IsMissingInt(MissingInt));
    EXPECT_FALSE(IsMissingInt(NormInt));
    EXPECT_TRUE(IsNormInt(NormInt));
    EXPECT_FALSE(IsNormInt(MissingInt));
    EXPECT_TRUE(IsMissingDate(TDateRec{1901, 1, 1}));
    EXPECT_FALSE(IsMissingDate(TDateRec{1901, 1, 2}));
    EXPECT_TRUE(IsMissingTime(TTimeRec{99, 99, 99}));
    EXPECT_FALSE(IsMissingTime(TTimeRec{99, 99, 98}));
    EXPECT_TRUE(IsMissingTimestamp(TTimeStampRec{1901, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(IsMissingTimestamp(TTimeStampRec{1901, 1, 1, 0, 0, 0, 1}));
    EXPECT_FALSE(IsMissingTimestamp(TTimeStampRec{1901, 1, 1, 0, 0, 1, 0}));
}

TEST(MissingValues, MissingIntOrdersLastAndDecidesMinAndMax) {
    // Lowest is smaller than MissingInt and still must order before it, which shows that the
    // marker is recognised by value and not by being the minimum.
    constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t a, b;
        int compare;
        int32_t min, max;
    };
    // The pair of MissingInt and 7 appears in both orders, because the comparison tests its two
    // operands in separate branches. The minimum is missing only in the row where both operands
    // are.
    const Case cases[] = {
        {MissingInt, 7, 1, 7, MissingInt},
        {7, MissingInt, -1, 7, MissingInt},
        {MissingInt, MissingInt, 0, MissingInt, MissingInt},
        {Lowest, MissingInt, -1, Lowest, MissingInt},
        {-5, 3, -1, -5, 3},
        {3, -5, 1, -5, 3},
        {4, 4, 0, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareInt(c.a, c.b), c.compare) << c.a << " " << c.b;
        EXPECT_EQ(MinInt(c.a, c.b), c.min) << c.a << " " << c.b;
        EXPECT_EQ(MaxInt(c.a, c.b), c.max) << c.a << " " << c.b;
    }
}

TEST(MissingValues, CompareDateTakesMissingAsTheYear9999) {
    struct Case {
        TDateRec a, b;
        int expected;
    };
    // Years are signed; a real date before 1901-01-01 still orders before the marker.
    const Case cases[] = {
        {MissingDate, {2005, 6, 1}, 1},    {{2005, 6, 1}, MissingDate, -1},
        {MissingDate, MissingDate, 0},     {MissingDate, {9999, 1, 1}, 0},
        {MissingDate, {9999, 1, 2}, -1},   {{-1, 12, 31}, {1, 1, 1}, -1},
        {{2004, 12, 1}, {2004, 2, 28}, 1}, {{2004, 2, 28}, {2004, 2, 29}, -1},
        {{2004, 2, 29}, {2004, 2, 29}, 0}, {{1900, 12, 31}, MissingDate, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareDate(c.a, c.b), c.expected)
            << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b);
}

TEST(MissingValues, CompareTimeAndTimestamp) {
    // No special case is involved here: hour 99 is simply larger than 23.
    EXPECT_EQ(CompareTime(MissingTime, TTimeRec{23, 59, 59}), 1);
    // The higher unit decides even when the lower ones point the other way: 10:00:00 is after
    // 9:59:59.
    EXPECT_EQ(CompareTime(TTimeRec{10, 0, 0}, TTimeRec{9, 59, 59}), 1);
    EXPECT_EQ(CompareTime(TTimeRec{10, 1, 0}, TTimeRec{10, 0, 59}), 1);
    EXPECT_EQ(CompareTime(TTimeRec{10, 0, 1}, TTimeRec{10, 0, 2}), -1);
    EXPECT_EQ(CompareTime(MissingTime, MissingTime), 0);

    const TTimeStampRec a{2004, 5, 6, 7, 8, 9, 100};
    const TTimeStampRec b{2004, 5, 6, 7, 8, 9, 999};
    EXPECT_EQ(CompareTimestamp(a, b), 0); // the fraction does not count
    // The date is settled before the time, so 23:00 on the 6th comes before midnight on the 7th.
    EXPECT_EQ(CompareTimestamp(TTimeStampRec{2004, 5, 6, 23, 0, 0, 0}, TTimeStampRec{2004, 5, 7, 0, 0, 0, 0}),
              -1);
    EXPECT_EQ(CompareTimestamp(TTimeStampRec{2004, 5, 6, 8, 0, 0, 0}, a), 1);
    // The marker's time is 00:00:00 and its year 1901, so only the substitution made by
    // CompareDate puts it last.
    EXPECT_EQ(CompareTimestamp(MissingTimestamp, a), 1);
}

TEST(MissingValues, DateInPeriodWithMissingBounds) {
    const TDateRec from{2004, 1, 1};
    const TDateRec to{2004, 12, 31};
    struct Case {
        TDateRec date, fromDate, toDate;
        bool expected;
    };
    // With only fromDate missing, the lower bound acts as 9999-01-01: 2004-06-01 fails against it,
    // and 9999-01-01 passes it but fails against toDate. The two rows at 2004-01-01 and 2004-12-31
    // show that both bounds are inclusive.
    const Case cases[] = {
        {{2010, 5, 5}, MissingDate, MissingDate, true},
        {MissingDate, MissingDate, MissingDate, true},
        {{2010, 5, 5}, from, MissingDate, true},
        {{2003, 12, 31}, from, MissingDate, false},
        {{2004, 6, 1}, MissingDate, to, false},
        {{1901, 1, 2}, MissingDate, to, false},
        {{9999, 1, 1}, MissingDate, to, false},
        {{2004, 1, 1}, from, to, true},
        {{2004, 12, 31}, from, to, true},
        {{2005, 1, 1}, from, to, false},
        {MissingDate, from, to, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateInPeriod(c.date, c.fromDate, c.toDate), c.expected)
            << testing::PrintToString(c.date) << " in " << testing::PrintToString(c.fromDate) << ".."
            << testing::PrintToString(c.toDate);
}

TEST(MissingValues, NormDateToDateAppliesTheYearOffset) {
    struct Case {
        int32_t normDate, year;
        TDateRec expected;
    };
    // 2100 is no leap year, though divisible by 4.
    const Case cases[] = {
        {10315, 2003, {2004, 3, 15}},    {-10315, 2003, {2002, 3, 15}}, {315, 2003, {2003, 3, 15}},
        {-315, 2003, {2003, 3, 15}},     {229, 2003, {2003, 2, 28}},    {229, 2004, {2004, 2, 29}},
        {10229, 2003, {2004, 2, 29}},    {801, 2003, {2003, 8, 1}},     {1231, 1999, {1999, 12, 31}},
        {-21001, 2005, {2003, 10, 1}},   {229, 2100, {2100, 2, 28}},    {229, 2000, {2000, 2, 29}},
        {MissingInt, 2003, MissingDate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormDateToDate(c.normDate, c.year), c.expected) << c.normDate << " " << c.year;
}

TEST(MissingValues, NormDateToDateRaisesForAYearOutsideSixteenBits) {
    // 32767 is the last year that fits. An offset of 1 makes it 32768, and an offset of -1 takes
    // -32768 to -32769; 40000 is out of range with no offset at all.
    EXPECT_EQ(NormDateToDate(315, 32767).year, 32767);
    EXPECT_THROW(NormDateToDate(10315, 32767), ERangeError);
    EXPECT_THROW(NormDateToDate(-10315, -32768), ERangeError);
    EXPECT_THROW(NormDateToDate(315, 40000), ERangeError);
}

TEST(MissingValues, DateRecAndDateTimeConversions) {
    EXPECT_EQ(DateRecToDateTime(MissingDate), 0);
    EXPECT_EQ(DateRecToDateTime(TDateRec{2004, 3, 15}), EncodeDate(2004, 3, 15));
    // The two failures come from different places: 30 February is refused by EncodeDate, the
    // negative year by the range test before it.
    EXPECT_THROW(DateRecToDateTime(TDateRec{2003, 2, 30}), EConvertError);
    EXPECT_THROW(DateRecToDateTime(TDateRec{-1, 1, 1}), ERangeError);

    // The 0.75 is 18:00 on the same day and must not carry into the date.
    EXPECT_EQ(DateTimeToDateRec(EncodeDate(2004, 3, 15) + 0.75), (TDateRec{2004, 3, 15}));
    EXPECT_EQ(DateTimeToDateRec(EncodeDate(9999, 12, 31)), (TDateRec{9999, 12, 31}));
    // Adding 1 to 9999-12-31 gives 2958466, the first value refused. 1e300 and NaN must be caught
    // before decoding.
    for (TDateTime t : {0.0, -1.0, -700000.0, EncodeDate(9999, 12, 31) + 1, 1e300, NaN})
        EXPECT_EQ(DateTimeToDateRec(t), MissingDate) << t;

    // At 7 seconds and 900 milliseconds the result is 7, so the time is cut and not rounded to 8.
    EXPECT_EQ(DateTimeToTimestamp(EncodeDate(2004, 3, 15) + EncodeTime(13, 45, 7, 900)),
              (TTimeStampRec{2004, 3, 15, 13, 45, 7, 0}))
        << "the milliseconds are dropped";
}

TEST(MissingValues, TextToIntegerAndBack) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // 2147483647 is the largest value that fits; one more is refused as text and gives the marker
    // instead of wrapping to a negative number.
    const Case cases[] = {
        {nullptr, MissingInt},      {"", MissingInt},           {"12a", MissingInt}, {"-17", -17}, {"0", 0},
        {"2147483647", 2147483647}, {"2147483648", MissingInt}, {"abc", MissingInt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntOrMissing(c.text), c.expected) << (c.text ? c.text : "nullptr");
    EXPECT_EQ(IntToStrOrBlank(MissingInt), " ");
    EXPECT_EQ(IntToStrOrBlank(-17), "-17");
    // Only MissingInt becomes a blank; the norm marker is written out as an ordinary number.
    EXPECT_EQ(IntToStrOrBlank(NormInt), "-2147483646");
}

TEST(MissingValues, TextToRealUsesTheSuitesSettings) {
    EXPECT_EQ(StrToFloatOrMissing(nullptr), MissingFloat);
    EXPECT_EQ(StrToFloatOrMissing(""), MissingFloat);
    EXPECT_EQ(StrToFloatOrMissing("1,5x"), MissingFloat);
    // The decimal separator in force here is a comma; the block below switches it to a point.
    EXPECT_EQ(StrToFloatOrMissing("3,25"), 3.25);
    EXPECT_EQ(StrToFloatOrMissing("-2"), -2.0);

    // This is a reference to the shared settings, so the change would reach later tests. The
    // result is kept in a variable and the separator put back before the check.
    FormatSettings& settings = DefaultFormatSettings();
    const char saved = settings.decimalSeparator;
    settings.decimalSeparator = '.';
    const double withPoint = StrToFloatOrMissing("3.25");
    settings.decimalSeparator = saved;
    EXPECT_EQ(withPoint, 3.25);
}

TEST(MissingValues, NowTimestampIsTheClockWithoutFraction) {
    const TDateTime before = Now();
    const TTimeStampRec s = GetNowTimestamp();
    const TDateTime after = Now();
    EXPECT_EQ(s.fraction, 0u);
    // The timestamp is rebuilt as a day count to compare it with the two clock readings around the
    // call.
    const TDateTime t = EncodeDate(s.year, s.month, s.day) + EncodeTime(s.hour, s.minute, s.second, 0);
    // A TDateTime counts days, so a second is 1/86400. The lower bound needs this allowance
    // because dropping the fraction can place t up to a second before the first reading.
    const double oneSecond = 1.0 / 86400;
    EXPECT_GE(t, before - oneSecond);
    EXPECT_LE(t, after + oneSecond);
}

} // namespace
} // namespace kv
