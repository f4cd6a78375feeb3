/*
 * Checks the formatting of figures, the reading of captions and the value test, mostly with Danish
 * separators. English settings are used as well, to show that the separators come from the
 * settings and that the same caption can mean different numbers.
 */
#include "evledger/reports/report_numbers.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

TEST(ReportNumbers, CaptionsThatReadAsNumbers) {
    const FormatSettings da = DanishFormatSettings();
    struct Case {
        const char* caption;
        bool number;
        double value;
    };
    // The refused captions each break one rule: a date has groups of two, "1234.5" and "1.2345"
    // have four digits in a group, "5," lacks decimals, "1,2,3" has a second decimal separator,
    // and others carry a unit or a blank.
    const Case cases[] = {
        {"1.234", true, 1234}, {"-13", true, -13},       {"5,2", true, 5.2},
        {"0", true, 0},        {"-0,0", true, 0},        {"1.234.567,89", true, 1234567.89},
        {"12", true, 12},      {"01.01.2003", false, 0}, {"12.500 l", false, 0},
        {"40,0 ha", false, 0}, {"", false, 0},           {"Kvælstof", false, 0},
        {"1234.5", false, 0},  {"12.34", false, 0},      {".123", false, 0},
        {"1.2345", false, 0},  {"5,", false, 0},         {" 5", false, 0},
        {"-", false, 0},       {"1,2,3", false, 0},      {"1.234,5 kg", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a caption that is accepted without its value being set fails the
        // comparison below.
        double value = -99;
        EXPECT_EQ(ReadsAsReportNumber(c.caption, da, value), c.number) << c.caption;
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.caption;
        }
    }
}

TEST(ReportNumbers, FiguresInTheUsersSettings) {
    const FormatSettings da = DanishFormatSettings();
    EXPECT_EQ(ReportNumber(1234.6, 0, da), "1.235");
    EXPECT_EQ(ReportNumber(5.24, 1, da), "5,2");
    EXPECT_EQ(ReportNumber(-12.6, 0, da), "-13");
    // A single digit is shorter than the format's width, so this fails if the padding blank is
    // left in.
    EXPECT_EQ(ReportNumber(4, 0, da), "4");
    EXPECT_EQ(ReportNumber(2.845, 2, da), "2,85");
    EXPECT_EQ(ReportNumber(0.35, 1, da), "0,4"); // halves away from zero on the digits a user sees
    EXPECT_EQ(ReportNumber(MissingFloat, 0, da), "");
    FormatSettings en = da;
    // Both separators must be swapped; changing one alone would make them the same character.
    en.decimalSeparator = '.';
    en.thousandSeparator = ',';
    EXPECT_EQ(ReportNumber(1234.56, 1, en), "1,234.6");
    double value = 0;
    EXPECT_TRUE(ReadsAsReportNumber("1,234.6", en, value));
    EXPECT_DOUBLE_EQ(value, 1234.6);
    // The point is now the decimal separator: the caption that reads as 1234 in Danish settings is
    // 1.234 here.
    EXPECT_TRUE(ReadsAsReportNumber("1.234", en, value));
    EXPECT_DOUBLE_EQ(value, 1.234);
    // The comma now groups thousands, and a group of two digits is refused.
    EXPECT_FALSE(ReadsAsReportNumber("1,23", en, value));
}

// "0" tells the modes apart, being a value in mode 1 but not in mode 0. An unknown mode such as 2
// refuses even a proper number.
TEST(ReportNumbers, ValueTest) {
    const FormatSettings da = DanishFormatSettings();
    EXPECT_FALSE(IsValue("", 0, da));
    EXPECT_FALSE(IsValue("", 1, da));
    EXPECT_FALSE(IsValue("abc", 1, da));
    EXPECT_FALSE(IsValue("0", 0, da));
    EXPECT_TRUE(IsValue("0", 1, da));
    EXPECT_TRUE(IsValue("2,5", 0, da));
    EXPECT_FALSE(IsValue("2,5", 2, da));
}

} // namespace
} // namespace kv
