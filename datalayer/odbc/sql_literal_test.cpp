// Text and real literals for SQL texts.
#include "datalayer/odbc/sql_literal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the quoting of text, the text of a real and the rounding to a number of digits through
// tables of cases and round trips. Doubles are compared exactly, not within a tolerance, since one
// wrong last bit is the very error looked for. A failing table row prints its literal or its value
// and digits, which tells it from its neighbours.
TEST(SQLLiteral, QuotesAreDoubled) {
    struct Case {
        std::string text;
        const char* literal;
    };
    // The last text is given its length of 14, since a bare literal would end at the NUL before
    // SQLQuote saw it.
    const Case cases[] = {
        {"A'B", "'A''B'"},
        {"'", "''''"},
        {"", "''"},
        {"ab  ", "'ab  '"},
        {"Ærø", "'Ærø'"},
        {"x\\'y", "'x\\''y'"},
        {std::string("ab\0' OR '1'='1", 14), "'ab'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLQuote(c.text), c.literal) << c.literal;
}

TEST(SQLLiteral, RealsUseTheShortestTextThatReadsBack) {
    for (double x : {0.1 + 0.2, 1.0 / 3.0, -1e125, 1e-123, 7.25, 0.0, -2.5e300}) {
        const std::string text = SQLRealLiteral(x);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        double back = 0;
        // from_chars reads "." whatever the locale, so the check doesn't depend on the machine's
        // settings.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, x) << text;
    }
    EXPECT_EQ(SQLRealLiteral(7.25), "7.25");
    EXPECT_EQ(SQLRealLiteral(0.1 + 0.2), "0.30000000000000004");
    EXPECT_THROW(SQLRealLiteral(std::numeric_limits<double>::quiet_NaN()), ERangeError);
    EXPECT_THROW(SQLRealLiteral(-std::numeric_limits<double>::infinity()), ERangeError);
}

TEST(SQLLiteral, RoundingToSignificantDigits) {
    struct Case {
        double value;
        int digits;
        double rounded;
    };
    // For example 0.1 + 0.2 at 15 digits is written 3.00000000000000e-01 and reads back as 0.3.
    const Case cases[] = {
        {0.1 + 0.2, 15, 0.3},
        {0.1 + 0.2, 17, 0.1 + 0.2},
        {1.0 / 3.0, 15, 0.333333333333333},
        {123456789012345678.0, 15, 123456789012346000.0},
        {-1e125, 15, -1e125},
        {2.5, 1, 2.0}, // to_chars rounds a tie to even
        {4.9406564584124654e-314, 15, 4.94065645841247e-314},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToSignificantDigits(c.value, c.digits), c.rounded) << c.value << " " << c.digits;
    EXPECT_TRUE(std::isinf(RoundToSignificantDigits(std::numeric_limits<double>::infinity(), 15)));
}

} // namespace
} // namespace kv
