/*
 * Checks the value conversions as plain functions, with no database or fixture. Tables of cases
 * pin the limits of the real numbers and the rule for remarks, while dates and ids are built and
 * then taken apart again to show that both directions agree. The marker -99 is followed through
 * integers, reals and dates. The expected numbers are written out, so a change to an id's or day
 * number's layout shows up here.
 */
#include "fieldplan/ravn/ravn_values.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// The limits 1e9 and 1e-9 come through unchanged, while values just beyond them count as missing.
// Zero stays zero in both forms.
TEST(RavnValues, RealsOutOfRangeAndMissingBecomeTheRavnMarker) {
    struct Case {
        double x, ravn, ravn0;
    } cases[] = {
        {1e10, -99.0, 0}, {-1e10, -99.0, 0},  {5e-10, -99.0, 0},
        {0, 0, 0},        {-99.0, -99.0, 0},  {MissingFloat, -99.0, 0},
        {1e9, 1e9, 1e9},  {1e-9, 1e-9, 1e-9}, {12.5, 12.5, 12.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RealToRavn(c.x), c.ravn) << c.x;
        EXPECT_EQ(RealToRavn0(c.x), c.ravn0) << c.x;
    }
    EXPECT_EQ(IntToRavn(MissingInt), -99);
    EXPECT_EQ(IntToRavn0(MissingInt), 0);
    EXPECT_EQ(IntToRavn(7), 7);
    EXPECT_TRUE(IsMissingFloat(RavnToReal(-99.0)));
    EXPECT_EQ(RavnToReal(3.5), 3.5);
    EXPECT_EQ(RavnJaNej(true), 1);
    EXPECT_EQ(RavnJaNej(false), 2);
    EXPECT_EQ(RavnDyrGrp(3), 3);
    // The groups run from 1 to 3, so 4 and 0 on either side become the marker.
    EXPECT_EQ(RavnDyrGrp(4), -99);
    EXPECT_EQ(RavnDyrGrp(0), -99);
}

TEST(RavnValues, DatesAreYyyymmddAndDayNumbersOrderThem) {
    EXPECT_EQ(DateRecToRavnDate({2003, 8, 1}), 20030801);
    EXPECT_EQ(DateRecToRavnDate(MissingDate), -99);
    EXPECT_EQ(RavnDateToDayNo(20030801), 43105);
    // The same number spelled out: 103 years after 1900, month 8, day 1.
    EXPECT_EQ(RavnDateToDayNo(20030801), 103 * 416 + 8 * 32 + 1);
    EXPECT_EQ(DayNoToRavnDate(43105), 20030801);
    EXPECT_EQ(RavnDateToDayNo(-99), -99);
    EXPECT_EQ(DayNoToRavnDate(-99), -99);
    // Neighbouring days over a new year give 43263 and 43297. The gap of 34 shows that differences
    // are not day counts, only the order holds.
    EXPECT_LT(RavnDateToDayNo(20031231), RavnDateToDayNo(20040101));
    EXPECT_TRUE(RavnDateToDateRec(-99) == MissingDate);
    EXPECT_TRUE((RavnDateToDateRec(20040229) == TDateRec{2004, 2, 29}));
    // Read once, so the checks below stay consistent even if midnight passes between them.
    const int32_t today = RavnToday();
    EXPECT_GT(today, 20200101);
    EXPECT_EQ(DateRecToRavnDate(RavnDateToDateRec(today)), today);
}

// The same catchment, year and property run through the three id forms, each of which extends the
// one before.
TEST(RavnValues, IdsCombineCatchmentYearAndSequenceNumbers) {
    EXPECT_EQ(RavnPropertyId(12, 2003, 7), 120307);
    EXPECT_EQ(RavnSubId(12, 2003, 7, 4), 12030704);
    EXPECT_EQ(RavnSampleId(12, 2003, 7, 4, 2), 120307042);
    EXPECT_TRUE(MatchEjdKey(7, 2003, 12, 120307));
    EXPECT_FALSE(MatchEjdKey(7, 2004, 12, 120307));
    EXPECT_FALSE(MatchEjdKey(8, 2003, 12, 120307));
    EXPECT_TRUE(MatchSubKey(7, 2003, 12, 12030704));
    EXPECT_FALSE(MatchSubKey(7, 2004, 12, 12030704));
    // A field id of catchment 12 must not match catchment 13, though year and property agree.
    EXPECT_FALSE(MatchSubKey(7, 2003, 13, 12030704));
    // Catchment 2147 still fits a field id; 2148 does not.
    EXPECT_TRUE(RavnIdFits(RavnSubId(2147, 2003, 99, 99)));
    EXPECT_FALSE(RavnIdFits(RavnSubId(2148, 2003, 1, 1)));
    // The id is 2148030101, above the 32-bit maximum, and must arrive as that number rather than
    // wrapped to a negative one.
    EXPECT_GT(RavnSubId(2148, 2003, 1, 1), 2147483647);
}

// "Ab-" fails on its third character and " Ab" on its leading blank, which is not trimmed away. A
// digit or sign after the third character does not matter.
TEST(RavnValues, RemarksKeepTextsThatBeginWithLetters) {
    struct Case {
        const char* remark;
        const char* kept;
    } cases[] = {
        {"1 abc", ""}, {"Abc d", "Abc d"}, {"Æø", "Æø"}, {"åÅø test", "åÅø test"},
        {"Ab-", ""},   {" Ab", ""},        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RavnRemark(c.remark), c.kept) << c.remark;
}

// Outer blanks are accepted and parts may have several digits, but both too few and too many parts
// raise.
TEST(RavnValues, AProgramVersionSplitsIntoFourNumbers) {
    EXPECT_EQ(SplitProgramVersion("1.2.3.4"), (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(SplitProgramVersion(" 10.0.21.400 "), (std::array<int32_t, 4>{10, 0, 21, 400}));
    EXPECT_THROW(SplitProgramVersion("1.2.x.4"), EConvertError);
    EXPECT_THROW(SplitProgramVersion("1.2.3"), EConvertError);
    EXPECT_THROW(SplitProgramVersion("1.2.3.4.5"), EConvertError);
}

} // namespace
} // namespace kv
