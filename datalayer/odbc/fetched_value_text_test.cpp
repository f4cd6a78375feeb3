// Values read from the texts a driver hands over.
#include "datalayer/odbc/fetched_value_text.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <limits>

namespace kv {
namespace {

// The SQLite3 driver's 15 digits of the largest doubles lie above every double: they read as the
// largest; a text beyond them is no number a double holds.
TEST(FetchedValueText, ARealRoundedAboveTheLargestDoubleReadsAsTheLargest) {
    const double max = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"1.7976931348623157e+308", true, max},
        {"1.79769313486232e+308", true, max},
        {"-1.79769313486232e+308", true, -max},
        {"1.79769313486233e+308", false, 0},
        {"-1.797693134862321e+308", false, 0},
        {"1e309", false, 0},
        {"Inf", false, 0},
        {"2.2250738585072e-308", true, 2.2250738585072e-308},
        {"4.94065645841247e-324", true, std::numeric_limits<double>::denorm_min()},
        {"1.79769313486232e+308x", false, 0},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadValueText(c.text, SQL_C_DOUBLE, &value) == TValueFault::None, c.read) << c.text;
        if (c.read)
            EXPECT_EQ(std::memcmp(&value, &c.value, sizeof value), 0) << c.text << " read as " << value;
        else
            EXPECT_EQ(value, -1) << "a refused text leaves the field: " << c.text;
    }
}

} // namespace
} // namespace kv
