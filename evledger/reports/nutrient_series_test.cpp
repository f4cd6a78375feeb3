/*
 * Checks the series rule on both name families, and the names themselves. Each test stands in for
 * an order with a set of section names and a predicate that looks names up in it. The stable and
 * field family runs through a table of cases, the farm-gate family through one order of three
 * sections. The last test covers indexes just outside the range.
 */
#include "evledger/reports/nutrient_series.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

// One order and the answers expected for one nutrient in it; the nutrient is an index, while the
// order holds section names.
struct SeriesCase {
    std::set<std::string> chosen;
    int nutrient;
    bool first;
    bool last;
};

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTest, OnlyTheFirstChosenPrintsTheIntroductionAndOnlyTheLastTheClosing) {
    const SeriesCase& c = GetParam();
    const ReportChosen chosen = [&](const std::string& name) { return c.chosen.count(name) > 0; };
    EXPECT_EQ(FirstOfSeries(c.nutrient, StaldOgMarkReportName, chosen), c.first);
    EXPECT_EQ(LastOfSeries(c.nutrient, StaldOgMarkReportName, chosen), c.last);
}

// With K and Zn chosen, index 2 is first because N and P are absent, but not last because index 6
// follows. Index 1 among N, P and K is neither.
INSTANTIATE_TEST_SUITE_P(
    StableAndField, SeriesTest,
    ::testing::Values(SeriesCase{{"qrEvStaldOgMarkK", "qrEvStaldOgMarkZn"}, 2, true, false},
                      SeriesCase{{"qrEvStaldOgMarkK", "qrEvStaldOgMarkZn"}, 6, false, true},
                      SeriesCase{{"qrEvStaldOgMarkMg"}, 3, true, true},
                      // The names of the other family do not count.
                      SeriesCase{{"qrEvKvaelstofregnskab", "qrEvStaldOgMarkP"}, 1, true, true},
                      SeriesCase{
                          {"qrEvStaldOgMarkN", "qrEvStaldOgMarkP", "qrEvStaldOgMarkK"}, 1, false, false}));

// Walks one order through all three positions: N opens it, P has a neighbour on both sides, K
// closes it.
TEST(FarmGateSeriesTest, NitrogenPhosphorusPotassiumPrintTheIntroductionInNAndTheClosingInK) {
    const std::set<std::string> names = {"qrEvKvaelstofregnskab", "qrFosforregnskab", "qrEvKaliumregnskab"};
    const ReportChosen chosen = [&](const std::string& name) { return names.count(name) > 0; };
    EXPECT_TRUE(FirstOfSeries(0, FarmGateReportName, chosen));
    EXPECT_FALSE(LastOfSeries(0, FarmGateReportName, chosen));
    EXPECT_FALSE(FirstOfSeries(1, FarmGateReportName, chosen));
    EXPECT_FALSE(LastOfSeries(1, FarmGateReportName, chosen));
    EXPECT_FALSE(FirstOfSeries(2, FarmGateReportName, chosen));
    EXPECT_TRUE(LastOfSeries(2, FarmGateReportName, chosen));
}

TEST(NutrientNamesTest, SymbolsAndSectionNamesFollowTheOrderAndAreEmptyOutsideIt) {
    EXPECT_EQ(NutrientSymbol(3), "Mg");
    EXPECT_EQ(NutrientSymbol(7), "");
    EXPECT_EQ(NutrientSymbol(-1), "");
    EXPECT_EQ(StaldOgMarkReportName(5), "qrEvStaldOgMarkCu");
    EXPECT_EQ(FarmGateReportName(1), "qrFosforregnskab");
    EXPECT_EQ(FarmGateReportName(6), "qrEvZinkregnskab");
    // With nothing chosen, any index in range would be both first and last, so the two false
    // answers below can only come from the range check.
    const ReportChosen none = [](const std::string&) { return false; };
    EXPECT_FALSE(FirstOfSeries(7, StaldOgMarkReportName, none));
    EXPECT_FALSE(LastOfSeries(-1, StaldOgMarkReportName, none));
}

} // namespace
} // namespace kv
