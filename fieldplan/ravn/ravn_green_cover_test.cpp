// A sub-field year's green-cover rows over member 4711's minimal field database.
#include <gtest/gtest.h>

#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

struct GreenCase {
    const char* name;
    bool nextYear;         // next year's sub-field takes 4 ha of this one
    const char* mainGroup; // L1AGT_GRMRKGRP of the main crop
    std::vector<std::string> rows;
    double sumGRA;
};

class RavnGreenCoverTest : public RavnFieldTest, public testing::WithParamInterface<GreenCase> {};

TEST_P(RavnGreenCoverTest, NextYearsCropsAndTheMainCropsGroupShareTheSubFieldsArea) {
    const GreenCase& c = GetParam();
    if (c.nextYear)
        LoadFixture({"minimal.txt", "green.txt"});
    else
        LoadFixture("minimal.txt");
    UpdateSource(std::string("update LK_AFGROEDETYPE set L1AGT_GRMRKGRP = ") + c.mainGroup +
                 " where L1AGT_NORMNR = 10");
    StartConversion();
    ConvertFirstSubFieldYear();
    const std::vector<std::string> rows = RowsOf(AAD_GROENAREAL);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(conversion->Year.SumGRA, c.sumGRA);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RavnGreenCoverTest,
    testing::Values(
        // A green main crop covers what next year's green crop leaves.
        GreenCase{"GreenMainCropAndNextYear",
                  true,
                  "3",
                  {"12030101\t3\t    10  0LQV\t6", "12030101\t7\t    11  0LQV\t4"},
                  4},
        GreenCase{"GreenMainCropAlone", false, "3", {"12030101\t3\t    10  0LQV\t10"}, 0},
        // A main crop of another group leaves the rest uncovered.
        GreenCase{"OtherMainCropAndNextYear", true, "1", {"12030101\t7\t    11  0LQV\t4"}, 4},
        GreenCase{"OtherMainCropAlone", false, "1", {}, 0}),
    [](const testing::TestParamInfo<GreenCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kv::test
