/*
 * Checks where NutrientTotal rounds, through a table of cases run by one parameterised test, and
 * checks its range error in a separate test. The table cases vary the protein and nitrogen
 * rounding flags and the presence of a Sum figure.
 */
#include "evledger/registration/nutrient_total.h"

#include <gtest/gtest.h>

#include "platform/platform_errors.h"

namespace kv {
namespace {

struct TotalCase {
    const char* what;
    double detail;
    std::optional<double> sum;
    bool nitrogen;
    TTotalRounding rounding;
    int64_t total;
};

class NutrientTotalTest : public ::testing::TestWithParam<TotalCase> {};

// In the last case 2.5 and 0.5 each round to even, giving 2 + 0 = 2, where rounding their sum
// would give 3.
TEST_P(NutrientTotalTest, RoundsWhereTheAreaRounds) {
    const TotalCase& c = GetParam();
    EXPECT_EQ(NutrientTotal(c.detail, c.sum, c.nitrogen, c.rounding, "f_kg_n"), c.total) << c.what;
}

// 1565.6 kg protein: whole first 1566 / 6.25 = 250.56, else 250.496. 15.625 kg protein is 2.5 kg
// N exactly, where whole kg (halves to even) before the Sum's 1 kg gives 3 and after it 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, NutrientTotalTest,
    ::testing::Values(TotalCase{"protein whole first", 1565.6, std::nullopt, true, {true, true}, 251},
                      TotalCase{"protein as summed", 1565.6, std::nullopt, true, {false, true}, 250},
                      TotalCase{"N whole before the Sum", 15.625, 1.0, true, {false, true}, 3},
                      TotalCase{"N with the Sum", 15.625, 1.0, true, {false, false}, 4},
                      TotalCase{"other nutrients each whole first", 2.5, 0.5, false, {false, false}, 2}));

TEST(NutrientTotal, ATotalTooLargeForTheKonsRowNamesItsField) {
    try {
        // 3e9 exceeds the 32-bit maximum of 2147483647, and without nitrogen it already fails at
        // the first rounding.
        NutrientTotal(3e9, std::nullopt, false, {true, true}, "f_kgk_kg_p");
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_NE(std::string(e.what()).find("f_kgk_kg_p"), std::string::npos);
    }
}

} // namespace
} // namespace kv
