// Tests of Format: indexes, widths, precisions, the real formats and the errors.
#include "platform/delphi_format.h"

#include <gtest/gtest.h>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Feeds tables of format, arguments and expected text to Format with Danish settings, where a
// comma marks decimals and a point groups thousands. A failing row prints its format text, so it
// can be found in the table. The error table uses the same row type but checks only that
// EConvertError is raised.
const FormatSettings kDanish = DanishFormatSettings();

// In the error table the expected text stays empty and is not compared.
struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

void ExpectAll(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args, kDanish), c.expected) << '"' << c.format << '"';
}

TEST(FormatTest, IndexesAndTheArgumentOrder) {
    // An index moves the running position as well: after "%1:s" a plain "%s" takes the third
    // argument, "c".
    ExpectAll({
        {"%s og %s", {"a", "b"}, "a og b"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%0:s-%0:s", {"x"}, "x-x"},
        {"%0:s er %1:d år", {"Ole", 42}, "Ole er 42 år"},
        {"100%%", {}, "100%"},
        {"%s", {"100%"}, "100%"},
        {"ingen", {}, "ingen"},
        {"%S %D", {"a", 1}, "a 1"},
    });
}

TEST(FormatTest, WidthsAndPrecisions) {
    // "Tørstof" is 7 characters in 8 bytes, so width 10 must add three blanks; counting bytes
    // would add two. The lowest 64-bit value is written as a subtraction because its digits alone
    // do not fit a long long.
    ExpectAll({
        {"[%10s]", {"abc"}, "[       abc]"},
        {"[%-10s]", {"Tørstof"}, "[Tørstof   ]"},
        {"[%2s]", {"abcd"}, "[abcd]"},
        {"%.3s", {"æblegrød"}, "æbl"},
        {"%.3d", {5}, "005"},
        {"%.3d", {-5}, "-005"},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%5.3d", {7}, "  007"},
        {"Side %2d af %2d", {3, 12}, "Side  3 af 12"},
        {"%s\\menulog_%.4d_%.2d_%.2d.csv", {"/data", 2024, 3, 7}, "/data\\menulog_2024_03_07.csv"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%*.*f", {8, 3, 3.14159}, "   3,142"},
        {"%*:s", {1, "a", "b"}, "a"},
        {"%d", {-9223372036854775807LL - 1}, "-9223372036854775808"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
    });
}

TEST(FormatTest, Reals) {
    // 2.5 and 1234.5 are exact in binary, so they are true ties: rounding halves to even would
    // give 2 and 1.234 instead of 3 and 1.235. Values that round to zero must lose their minus
    // sign.
    ExpectAll({
        {"%f", {2.5}, "2,50"},
        {"%8.2f", {3.14159}, "    3,14"},
        {"%.0f", {2.5}, "3"},
        {"%0:.2f", {2.345}, "2,35"},
        {"%.2f", {-0.001}, "0,00"},
        {"%.2f", {-1234.567}, "-1234,57"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"%2.0n", {1234.5}, "1.235"},
        {"%2.1n", {3.25}, "3,3"},
        {"%1.0n", {-0.4}, "0"},
        {"%0.*n", {3, 1234.5}, "1.234,500"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {-0.000123}, "-1,23E-004"},
        {"%g", {1234.5}, "1234,5"},
        {"%g", {1e20}, "1E020"},
        {"%.3g", {1234.5}, "1,23E003"},
    });
    // Swapped separators show that the result follows the settings passed in.
    FormatSettings dot = DanishFormatSettings();
    dot.decimalSeparator = '.';
    dot.thousandSeparator = ',';
    EXPECT_EQ(Format("%.1f|%n", {1.25, 1234.5}, dot), "1.3|1,234.50");
}

TEST(FormatTest, BadPlaceholdersAndArgumentKindsRaise) {
    // Kinds are not converted into each other: "%f" refuses the integer 1 just as "%d" refuses
    // 1.5.
    const std::vector<FormatCase> cases = {
        {"%d", {1.5}, ""},     {"%s", {12}, ""},  {"%f", {1}, ""},   {"%x", {"a"}, ""},    {"%d", {}, ""},
        {"%1:s", {"a"}, ""},   {"%", {}, ""},     {"abc%", {1}, ""}, {"%q", {1}, ""},      {"%5", {1}, ""},
        {"%*d", {"x", 1}, ""}, {"%m", {1.0}, ""}, {"%p", {1}, ""},   {"%s %s", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Format(c.format, c.args, kDanish), EConvertError) << '"' << c.format << '"';
    try {
        // The message must quote the format text itself, not the argument.
        Format("%d", {1.5}, kDanish);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
    }
}

} // namespace
} // namespace kv
