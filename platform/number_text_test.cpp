// Tests of number texts: rounding, integer and real parsing, FloatToStr, pictures and SQL texts.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the number functions against literal expected results, mostly through tables of cases
// that a loop runs one by one, with the input streamed into the failure message. Locale matters
// only through the settings passed in: kDanish writes a decimal comma and thousand points,
// DotSettings the reverse, so the results do not depend on the machine. Rounding cases sit on or
// next to a half, because that is where the rules differ: Round takes 2.5 to 2, RoundHalfAway
// takes it to 3.
const FormatSettings kDanish = DanishFormatSettings();

// Both separators are swapped together; changing the decimal one alone would leave '.' with two
// meanings, since the Danish thousand separator is a point already.
FormatSettings DotSettings() {
    FormatSettings s = DanishFormatSettings();
    s.decimalSeparator = '.';
    s.thousandSeparator = ',';
    return s;
}

TEST(RoundTest, HalvesGoToTheEvenNeighbour) {
    // 2.4999 and 2.5001 show that only an exact half looks at the even neighbour. 4503599627370497
    // is 2^52 + 1, where doubles lie a whole unit apart: rounding by adding 0.5 would hit a tie
    // there and return ...498.
    const struct {
        double x;
        int64_t expected;
    } cases[] = {{2.5, 2},   {3.5, 4},    {-2.5, -2},  {0.5, 0},  {1.5, 2},
                 {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {4503599627370497.0, 4503599627370497}};
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

TEST(RoundTest, ValuesOutsideInt64Raise) {
    // 1e19 exceeds the int64_t maximum of about 9.22e18 though it would fit an unsigned 64-bit
    // integer. NaN compares false with everything, so a plain "too small or too large" test would
    // let it through.
    EXPECT_THROW(Round(1e19), ERangeError);
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), ERangeError);
}

TEST(RoundHalfAwayTest, HalvesGoAwayFromZero) {
    // 1.005, 0.285 and 9.995 are stored slightly below the half, so rounding their binary values
    // would give 1.0, 0.28 and 9.99. 125 to tens gives 130 where the even rule would give 120.
    // 1e20 must come back unchanged, which rules out a detour through a 64-bit integer. EXPECT_EQ
    // treats 0.0 and -0.0 as equal, so the case of -0.004 does not pin the sign of the zero.
    const struct {
        double x;
        int decimals;
        double expected;
    } cases[] = {
        {2.25, 1, 2.3},          {-2.25, 1, -2.3}, {2.5, 0, 3.0},    {-0.5, 0, -1.0},
        {1234.5678, 2, 1234.57}, {1.005, 2, 1.01}, {0.0001, 2, 0.0}, {125.0, -1, 130.0},
        {0.285, 2, 0.29},        {9.995, 2, 10.0}, {-0.004, 2, 0.0}, {1e20, 2, 1e20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.x, c.decimals), c.expected) << c.x << " to " << c.decimals;
}

TEST(IntToStrTest, FullRange) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // The minimum has no positive counterpart in int64_t, so code that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(HexDigitValueTest, DigitsOfEitherCaseAndNothingElse) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // '/' and ':' are the neighbours of '0' and '9', '@' comes just before 'A', and 'g' and 'G'
    // just after the last digits. '\xe6' is negative where char is signed, which would break a
    // lookup that uses the character as an index.
    for (char c : {'g', 'G', '/', ':', '@', ' ', '\0', '\xe6'})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(StrToIntTest, ValRules) {
    // Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while $100000000 needs
    // a 33rd bit and fails. Decimal text is held to the signed range, which reaches one further
    // below zero than above. The twenty nines would overflow even a 64-bit accumulator. A blank is
    // accepted before the number but not after it, nor between sign and digits.
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {" 12", true, 12},
        {"+7", true, 7},
        {"-12", true, -12},
        {"007", true, 7},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"12 ", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"1.0", false, 0},
        {"12a", false, 0},
        {"- 1", false, 0},
        {"$G", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects 12345, so a parse that reports success without storing its result is
        // caught as well.
        int32_t value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(value, 12345) << "a failed parse leaves the value";
    }
}

TEST(StrToIntTest, RaisesWithTheText) {
    EXPECT_EQ(StrToInt(" -5"), -5);
    // Caught by hand because EXPECT_THROW checks only the type, and the message has to quote the
    // rejected text. FAIL() leaves the test when nothing is raised.
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(FloatToStrTest, FifteenDigitsGeneralForm) {
    // The form is chosen after rounding to 15 digits: 999999999999999.9 has 15 integer digits,
    // rounds up to 1000000000000000 and so reaches decimal exponent 15, giving "1E15". At the
    // lower limit 0.0001 (exponent -4) stays fixed and 0.00001 turns to "1E-5". 0.1 + 0.2 is
    // stored as 0.30000000000000004, whose excess lies beyond the 15th digit.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.1, "0,1"},
        {1e20, "1E20"},
        {1.5, "1,5"},
        {1.5e20, "1,5E20"},
        {-0.0001, "-0,0001"},
        {0.00001, "1E-5"},
        {123456789012345678.0, "1,23456789012346E17"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {1.0 / 3.0, "0,333333333333333"},
        {-2.0 / 3.0, "-0,666666666666667"},
        {0.1 + 0.2, "0,3"},
        {999999999999999.9, "1E15"},
        {-1e125, "-1E125"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, kDanish), c.expected) << c.value;
    EXPECT_EQ(FloatToStr(1.5, DotSettings()), "1.5");
}

// Each value is read once from its binary value at 15 digits, then rounded by its format: never
// shortest text first and 15 digits after, which rounds some values twice.
TEST(FloatToStrTest, ReadsTheBinaryValueOnceAtFifteenDigits) {
    // 100000000000000.5 is stored exactly, so its 16th digit is a true half and goes up.
    // 99999999999999.95 carries through all its nines to a 15th integer digit, but its exponent is
    // then 14 and the text stays in fixed form.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {556.4543226524335, "556,454322652433"}, // shortest text ends in 35, the value below it
        {-556.4543226524335, "-556,454322652433"},
        {1.0 + 1.0 / 32768, "1,00003051757813"}, // exactly 1,000030517578125: the half goes away
        {0.1, "0,1"},
        {5e-324, "4,94065645841247E-324"}, // a denormal keeps its own digits
        {2.2250738585072014e-308, "2,2250738585072E-308"},
        {100000000000000.5, "100000000000001"},
        // Readings of 15 digits stand as they are; one digit more is read from the binary value.
        {0.123456789012345, "0,123456789012345"},
        {0.1234567890123455, "0,123456789012345"}, // the value lies below the half
        {0.12345678901234559, "0,123456789012346"},
        {99999999999999.95, "100000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, kDanish), c.expected) << c.value;
    // Pictures round the same reading; values with 15 integer digits keep all of theirs.
    EXPECT_EQ(FormatFloat("0.00", 100000000000000.5, kDanish), "100000000000000,50");
    // 0.35 is stored just below 0.35; read at 15 digits it is the half, and so becomes 0,4 instead
    // of 0,3.
    EXPECT_EQ(FormatFloat("##0.#", 0.35, kDanish), "0,4");
    EXPECT_EQ(FormatFloat("0.000000000000", 556.4543226524335, kDanish), "556,454322652433");
    // A precision of 18 does not widen the reading: at 18 digits the value would be
    // 1.00499999999999989 and give "1,00".
    EXPECT_EQ(FloatToStrF(1.005, TFloatFormat::ffFixed, 18, 2, kDanish), "1,01");
}

TEST(FloatToStrFTest, ExponentFixedAndNumberForms) {
    // Precision counts the digit before the separator too: 15 gives one integer digit and 14
    // decimals. The last number sets the least count of exponent digits, hence "E+003".
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffExponent, 15, 3, kDanish), "1,23450000000000E+003");
    EXPECT_EQ(FloatToStrF(-0.00012, TFloatFormat::ffExponent, 3, 2, kDanish), "-1,20E-04");
    EXPECT_EQ(FloatToStrF(0.0, TFloatFormat::ffExponent, 4, 3, kDanish), "0,000E+000");
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 18, 2, kDanish), "1234,57");
    // Precision cuts first and the decimals are then filled with zeros: 1.23456 becomes 1.23 at
    // three digits and "1,2300" with four decimals.
    EXPECT_EQ(FloatToStrF(1.23456, TFloatFormat::ffFixed, 3, 4, kDanish), "1,2300");
    EXPECT_EQ(FloatToStrF(-1234567.891, TFloatFormat::ffNumber, 18, 1, kDanish), "-1.234.567,9");
    // 1e20 has 21 integer digits, more than the precision of 18, so both calls end in the general
    // form. In the second one the 3 still pads the exponent to "020".
    EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::ffFixed, 18, 2, kDanish), "1E20");
    EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::ffGeneral, 15, 3, kDanish), "1E020");
}

TEST(StrToFloatTest, SettingsDecimalSeparator) {
    // Thousand separators are refused on input, although ffNumber writes them, so "1.000,5" fails.
    // Digits on one side of the comma are enough, but a lone comma is not a number. "1e400" lies
    // above the largest double and fails instead of giving infinity.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1,5", true, 1.5},    {" -2,25 ", true, -2.25}, {"1,5E3", true, 1500.0}, {"1e-2", true, 0.01},
        {",5", true, 0.5},     {"7,", true, 7.0},        {"+3", true, 3.0},       {"1.5", false, 0},
        {"1.000,5", false, 0}, {"", false, 0},           {"  ", false, 0},        {"abc", false, 0},
        {"1e", false, 0},      {"1e400", false, 0},      {"--1", false, 0},       {",", false, 0},
        {"1,5 kg", false, 0},  {"1 5", false, 0},
    };
    for (const auto& c : cases) {
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value, kDanish), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(value, -99);
    }
}

TEST(StrToFloatTest, PointSettingsAndError) {
    double value = 0;
    EXPECT_TRUE(TryStrToFloat("1.5", value, DotSettings()));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(TryStrToFloat("1,5", value, DotSettings()));
    try {
        StrToFloat("1.5", kDanish);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.5' is not a valid floating point value");
    }
}

TEST(FormatFloatTest, Pictures) {
    // An empty negative section falls back to the first one with a "-": "0.0;;nul" shows -2 as
    // "-2,0". A filled one supplies its own marks, so -1.25 gives "(1,3)" without a sign. The
    // section follows the rounded value: -0.04 becomes zero and takes "nul", or the first section
    // where no third exists. A semicolon inside quotes does not split the picture.
    const struct {
        // Integer digits beyond the placeholders are still shown ("0" gives 12346), and literals
        // keep their place between digits, as in "12-34". A "#" between zeros acts as a zero:
        // "0#0" gives "005". In exponent pictures the integer placeholders set how many digits
        // stand before the separator, so "00.0E+0" writes 1234 as "12,3E+2".
        const char* picture;
        double value;
        const char* expected;
    } cases[] = {
        {"##0.#", 2.25, "2,3"},
        {"0.00", -0.005, "-0,01"},
        {"0.00", 1.005, "1,01"},
        {"#,##0", 1234567.0, "1.234.567"},
        {"#,##0", 0.0, "0"},
        {"#,##0", 999.5, "1.000"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.00", 1.0, "1,00"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1,5"},
        {"#.##", 0.5, ",5"},
        {"#", 0.0, ""},
        {"000", 5.0, "005"},
        {"0#0", 5.0, "005"},
        {"0", 12345.6, "12346"},
        {"00-00", 1234.0, "12-34"},
        {"0.0", -0.04, "0,0"},
        {"0.0;(0.0)", -1.25, "(1,3)"},
        {"0.0;(0.0)", -0.04, "0,0"},
        {"0.0;(0.0);nul", -0.04, "nul"},
        {"0.0;;nul", 0.0, "nul"},
        {"0.0;;nul", -2.0, "-2,0"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.0E-0", 12000.0, "1,2E4"},
        {"00.0E+0", 1234.0, "12,3E+2"},
        {"0.00E+00", 0.0, "0,00E+00"},
        {"'kr. '#,##0.00", 1234.5, "kr. 1.234,50"},
        {"0 \"kg\"", 12.4, "12 kg"},
        {"0.0 'a;b'", 1.0, "1,0 a;b"},
        {"", 1.5, "1,5"},
        {"#0.0", 123456789012345678901.0, "1,23456789012346E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.value, kDanish), c.expected)
            << '"' << c.picture << "\" " << c.value;
}

TEST(FormatFloatTest, UsesTheSettingsSeparators) {
    // "," and "." in a picture are fixed symbols, whatever the settings; the same picture gives
    // "1.234,50" with kDanish.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, DotSettings()), "1,234.50");
}

TEST(FormatNumberTest, ThousandSeparatorsAndHalvesAway) {
    EXPECT_EQ(FormatNumber(1234567.891, 2, kDanish), "1.234.567,89");
    // The even rule would give 1.234 here, and 0 for 0.5 in the next check.
    EXPECT_EQ(FormatNumber(1234.5, 0, kDanish), "1.235");
    EXPECT_EQ(FormatNumber(0.5, 0, kDanish), "1");
    EXPECT_EQ(FormatNumber(-0.001, 2, kDanish), "0,00");
    // Rounding carries into a fourth integer digit, so separators have to be placed after
    // rounding.
    EXPECT_EQ(FormatNumber(-999.999, 2, kDanish), "-1.000,00");
    EXPECT_EQ(FormatNumber(12.0, 1, DotSettings()), "12.0");
}

TEST(FloatToSqlTextTest, ShortestRoundTripWithPoint) {
    EXPECT_EQ(FloatToSqlText(0.1), "0.1");
    EXPECT_EQ(FloatToSqlText(1.5), "1.5");
    // The exponent is written with a small "e" and a sign, unlike FloatToStr's "-1E125".
    EXPECT_EQ(FloatToSqlText(-1e125), "-1e+125");
    EXPECT_EQ(FloatToSqlText(12.0), "12");
    // Compared without tolerance. 0.1 + 0.2 needs 17 digits; the 15 of FloatToStr would read back
    // as 0.3, another double. The last two values are the smallest normal and the largest finite
    // double.
    for (double x :
         {1.0 / 3.0, 0.1 + 0.2, 123456789.123456789, 2.2250738585072014e-308, 1.7976931348623157e308}) {
        const std::string text = FloatToSqlText(x);
        // Starts at zero, which none of the values is, so a text that from_chars cannot read fails
        // the comparison.
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, x) << text;
        EXPECT_EQ(text.find(','), std::string::npos);
    }
}

} // namespace
} // namespace kv
