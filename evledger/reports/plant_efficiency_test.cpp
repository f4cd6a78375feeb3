#include "evledger/reports/plant_efficiency.h"

#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The balances' worked example for N: crops produced 16300 of 23810 supplied; manure applied
// 8320, grazing deposit 3040, no other organic fertiliser, a manure requirement of 70 %.
TEST(PlantEfficiencyTest, WorkedExamplePrints68AndCorrected79) {
    const ColumnValues plain = PlantEfficiency({16300, 0, 0}, {23810, 0, 0});
    EXPECT_EQ(FormatFloat("0", plain[0], DanishFormatSettings()), "68");
    CorrectedEfficiencyInput in;
    in.produced = 16300;
    in.supplied = 23810;
    in.grazing = 3040;
    in.manure = 8320;
    in.manureRequirement = 70;
    const std::optional<double> corrected = CorrectedPlantEfficiency(in);
    ASSERT_TRUE(corrected.has_value());
    EXPECT_NEAR(*corrected, 16300.0 * 100 / (23810 - (3040 * 0.85 + 8320) * 0.3), 1e-9);
    EXPECT_EQ(FormatFloat("#,#", *corrected, DanishFormatSettings()), "79");
}

TEST(PlantEfficiencyTest, ASupplyOf0EndsTheComputationForThatColumnAndTheOlderOnes) {
    const ColumnValues values = PlantEfficiency({500, 400, 300}, {1000, 0, 600});
    EXPECT_DOUBLE_EQ(values[0], 50);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    const ColumnValues first = PlantEfficiency({500, 400, 300}, {0, 800, 600});
    EXPECT_EQ(first, (ColumnValues{0, 0, 0}));
}

TEST(PlantEfficiencyTest, CorrectedColumnIsEmptyWhenItsCorrectedSupplyIs0) {
    CorrectedEfficiencyInput in;
    in.produced = 100;
    in.supplied = 0;
    EXPECT_FALSE(CorrectedPlantEfficiency(in).has_value());
    // Other organic fertiliser counts with the share not required to be utilised.
    in.supplied = 1000;
    in.otherOrganic = 500;
    in.otherRequirement = 60;
    in.manureRequirement = 100;
    EXPECT_DOUBLE_EQ(*CorrectedPlantEfficiency(in), 100.0 * 100 / (1000 - 200));
}

} // namespace
} // namespace kv
