// Tests of the fixed-point field texts, thousand separators and the hexadecimal reader.
#include "framework/controls/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

const FormatSettings kDanish = DanishFormatSettings();

FormatSettings DotSettings() {
    FormatSettings s = DanishFormatSettings();
    s.decimalSeparator = '.';
    s.thousandSeparator = ',';
    return s;
}

TEST(FormatIntegerFieldTest, FixedPointWithDanishSeparator) {
    const struct {
        int32_t value;
        int width;
        int decimals;
        const char* expected;
    } cases[] = {
        {1234, 6, 2, "12,34"},
        {5, 6, 2, "0,05"},
        {-5, 6, 2, "-0,05"},
        {0, 6, 2, "0,00"},
        {-1234, 6, 2, "-12,34"},
        {42, 5, 0, "42"},
        {7, 4, 3, "0,007"},
        {99999, 4, 2, "999,99"}, // five digits fit width 4 + 1
        {100000, 4, 2, "Error"}, // one too many
        {1234567, 4, 2, "Error"},
        {-99999, 4, 2, "-999,99"},
        {std::numeric_limits<int32_t>::min(), 9, 0, "-2147483648"},
        {MissingInt, 6, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatIntegerField(c.value, c.width, c.decimals, kDanish), c.expected)
            << c.value << " width " << c.width << " decimals " << c.decimals;
}

TEST(FormatIntegerFieldTest, NumberFieldKeepsEveryDecimal) {
    EXPECT_EQ(FormatNumberField(1200, 6, 2, kDanish), "12,00");
    EXPECT_EQ(FormatNumberField(-10, 6, 3, kDanish), "-0,010");
    EXPECT_EQ(FormatNumberField(MissingInt, 6, 2, kDanish), "");
    // Too wide stays the plain error text, with no decimals hung on it.
    EXPECT_EQ(FormatNumberField(1000000, 3, 2, kDanish), "Error");
}

TEST(FormatIntegerFieldTest, SeparatorComesFromTheSettings) {
    EXPECT_EQ(FormatIntegerField(1234, 6, 2, DotSettings()), "12.34");
    EXPECT_EQ(FormatRealField(0.5, 4, 1, DotSettings()), "0.5");
}

TEST(FormatRealFieldTest, HalvesRoundAwayFromZero) {
    // 1,005 and 2,675 round as the halves they read as; a value that rounds to zero has no sign.
    const struct {
        double value;
        int width;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.125, 5, 2, "0,13"},    {-0.125, 5, 2, "-0,13"},      {2.5, 5, 0, "3"},
        {-2.5, 5, 0, "-3"},       {1.005, 5, 2, "1,01"},        {2.675, 5, 2, "2,68"},
        {0.124999, 5, 2, "0,12"}, {1234.5678, 8, 2, "1234,57"}, {-0.005, 5, 2, "-0,01"},
        {-0.004, 5, 2, "0,00"},   {-0.001, 5, 2, "0,00"},       {9.995, 5, 2, "10,00"},
        {0.0, 5, 3, "0,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatRealField(c.value, c.width, c.decimals, kDanish), c.expected) << c.value;
}

TEST(FormatRealFieldTest, MissingIsEmptyAndOutOfRangeIsError) {
    EXPECT_EQ(FormatRealField(MissingFloat, 10, 2, kDanish), "");
    // Only the exact marker is missing; a value near it is formatted and far too wide.
    EXPECT_EQ(FormatRealField(MissingFloat * 1.01, 10, 2, kDanish), "Error");
    EXPECT_EQ(FormatRealField(1e10, 8, 2, kDanish), "Error");
    EXPECT_EQ(FormatRealField(99999.994, 6, 2, kDanish), "99999,99");
    EXPECT_EQ(FormatRealField(99999.995, 6, 2, kDanish), "Error"); // rounding up adds a digit
    EXPECT_EQ(FormatRealField(std::numeric_limits<double>::quiet_NaN(), 8, 2, kDanish), "Error");
    EXPECT_EQ(FormatRealField(std::numeric_limits<double>::infinity(), 8, 2, kDanish), "Error");
    EXPECT_EQ(FormatRealField(-std::numeric_limits<double>::infinity(), 8, 2, kDanish), "Error");
}

TEST(FormatFloatFixedTest, DigitsAreCappedAtEighteen) {
    EXPECT_EQ(FormatFloatFixed(30, 0, 123456789012345678.0, kDanish),
              "123456789012345680"); // the double's value
    EXPECT_EQ(FormatFloatFixed(30, 0, 1e18, kDanish), "Error");
}

TEST(ThousandSeparatorsTest, InsertGroupsTheIntegerDigits) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"-1234567,5", "-1.234.567,5"},
        {"+1000", "1.000"},
        {"123", "123"},
        {"1234", "1.234"},
        {"123456", "123.456"},
        {"1000000,00", "1.000.000,00"},
        {"1000,", "1.000"},
        {"-0,05", "-0,05"},
        {"", ""},
        {"Error", "Error"}, // not a number: left whole
        {"1.234", "1.234"}, // already grouped: not grouped again
        {"12 345", "12 345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertThousandSeparators(c.text, kDanish), c.expected) << c.text;
}

TEST(ThousandSeparatorsTest, RemoveUndoesInsert) {
    EXPECT_EQ(RemoveThousandSeparators("1.234.567,5", kDanish), "1234567,5");
    EXPECT_EQ(RemoveThousandSeparators("1,234,567.5", DotSettings()), "1234567.5");
    for (const char* text : {"-1234567,89", "0,5", "999", "1000"}) {
        EXPECT_EQ(RemoveThousandSeparators(InsertThousandSeparators(text, kDanish), kDanish), text);
    }
    EXPECT_EQ(InsertThousandSeparators("1234567.5", DotSettings()), "1,234,567.5");
}

// The typing rule: what cannot become a number is refused; what only breaks the value's limits
// stands, for the edit to refuse with its box.
TEST(SplitNumberTextTest, PartsAndTheTypingRuleOfANumberText) {
    const struct {
        const char* text;
        int precision;
        bool valid;
        const char* intPart;
        const char* fracPart;
        bool positive;
    } cases[] = {
        {"", 6, true, "", "", true},             // empty: valid, no digits
        {"1.234,5", 6, true, "1234", "5", true}, // thousand separators removed
        {"+12", 6, true, "12", "", true},        // a plus sign is dropped
        {"-3,25", 6, true, "3", "25", false},    // a sign stands; the limits judge it
        {"3,255", 6, true, "3", "255", true},    // more decimals than the edit has: refused by the limits
        {"12345", 6, true, "12345", "", true},   // more integer digits than precision 6 has room for
        {"1,5", 6, true, "1", "5", true},        // a fraction where the edit has no decimals, likewise
        {"1,5,", 6, false, "1", "5,", true},     // a second separator
        {"1a", 6, false, "1a", "", true},        // not all digits
        {"1", 0, false, "1", "", true},          // no precision yet: no digit
        {"-", 0, true, "", "", false},
        {"1234567890123456789", 20, false, "1234567890123456789", "", true}, // beyond 18 digits
    };
    for (const auto& c : cases) {
        std::string intPart = "x";
        std::string fracPart = "x";
        bool positive = false;
        EXPECT_EQ(SplitNumberText(c.text, c.precision, intPart, fracPart, positive, kDanish), c.valid)
            << c.text;
        EXPECT_EQ(intPart, c.intPart) << c.text;
        EXPECT_EQ(fracPart, c.fracPart) << c.text;
        EXPECT_EQ(positive, c.positive) << c.text;
    }
}

TEST(HexToIntTest, ReadsEightCharactersOtherCharactersCountAsZero) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"1G", 16},
        {"Ab", 171},
        {"00FF", 255},
        {"0000000A", 10},
        {"123456789", 0x12345678},
        {"FFFFFFFF", -1},
        {"", 0},
        {"  1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.expected) << c.text;
}

} // namespace
} // namespace kv
