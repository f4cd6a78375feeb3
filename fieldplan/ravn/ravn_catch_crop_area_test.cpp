// A sub-field year's catch-crop area over member 4711's minimal field database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

class RavnCatchCropAreaTest : public RavnFieldTest {
protected:
    // The minimal year with its crop type's catch-crop columns and, when catchCrop, a catch crop of
    // 4 ha after the main crop.
    void Start(const std::string& cropType, bool catchCrop) {
        LoadFixture("minimal.txt");
        if (catchCrop) {
            Exec(*connections->MarkdbConn,
                 "update M_MARKAFGR set MAF_BEVOKSET_I_AAR = 'J', MAF_EFTERAFGRTYPE = 1, "
                 "MAF_EFTERAFGRAREAL = 4");
            FreeDBBuffers();
            CreateDBBuffers();
        }
        UpdateSource("update LK_AFGROEDETYPE set " + cropType);
        StartConversion();
    }
};

struct CatchCropCase {
    const char* cropType;
    bool catchCrop;
    std::vector<std::string> rows;
    double sumEAA;
    double sumPct1;
};

class RavnCatchCropAreaCaseTest : public RavnCatchCropAreaTest,
                                  public testing::WithParamInterface<CatchCropCase> {};

TEST_P(RavnCatchCropAreaCaseTest, TheRowByTheMainCropsRuleAndTheCatchCropItsFieldHas) {
    const CatchCropCase& c = GetParam();
    Start(c.cropType, c.catchCrop);
    ConvertFirstSubFieldYear();
    EXPECT_EQ(RowsOf(AAD_EFTERAFGROEDEAREAL), c.rows);
    EXPECT_EQ(conversion->Year.SumEAA, c.sumEAA);
    EXPECT_EQ(conversion->Year.SumPct1Areal, c.sumPct1);
    EXPECT_EQ(conversion->Year.SumBrakAreal, 0);
    EXPECT_EQ(conversion->Year.NoEAAflag, c.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RavnCatchCropAreaCaseTest,
    testing::Values(
        // The six-per-cent rule: the catch crop's area and the main crop's type.
        CatchCropCase{"L1AGT_PCTGRUND = 1, L1AGT_PCTGRP = 3", true, {"12030101\t3\t1\t4"}, 4, 10},
        // A type of 0 or less is no catch crop; the area is written, not counted.
        CatchCropCase{"L1AGT_PCTGRUND = 1, L1AGT_PCTGRP = 0", true, {"12030101\t9\t1\t4"}, 0, 10},
        // No catch-crop area: type 9 over the whole sub-field.
        CatchCropCase{"L1AGT_PCTGRUND = 1, L1AGT_PCTGRP = 3", false, {"12030101\t9\t1\t10"}, 0, 10},
        // Outside the rule only group 6 has a row, and only with an area.
        CatchCropCase{
            "L1AGT_PCTGRUND = 0, L1AGT_PCTGRP = 3, L1AGT_AFGRGRP = 6", true, {"12030101\t3\t0\t4"}, 0, 0},
        CatchCropCase{"L1AGT_PCTGRUND = 0, L1AGT_PCTGRP = 3, L1AGT_AFGRGRP = 6", false, {}, 0, 0},
        CatchCropCase{"L1AGT_PCTGRUND = 0, L1AGT_PCTGRP = 3", true, {}, 0, 0}));

TEST_F(RavnCatchCropAreaTest, SetAsideGrassCountsTheSubFieldsArea) {
    Start("L1AGT_PCTGRUND = 1, L1AGT_PCTGRP = 3, L1AGT_BRAKGRAES = 1", true);
    ConvertFirstSubFieldYear();
    EXPECT_EQ(conversion->Year.SumBrakAreal, 10);
    EXPECT_EQ(conversion->CatchCropAreaRow.DAEAA_TYPE, 3);
}

TEST_F(RavnCatchCropAreaTest, AMainCropWithoutCropTypeIsLoggedAndHasNoRow) {
    Start("L1AGT_NORMNR = 99", true);
    ConvertFirstSubFieldYear();
    EXPECT_EQ(Rows(Target(), AAD_EFTERAFGROEDEAREAL), 0);
    EXPECT_THAT(
        logLines,
        testing::Contains(testing::EndsWith(
            "LK_AFGROEDETYPE:     10  0LQV mangler på mark: 1-0 AAD_EFTERAFGRAREAL kan ikke bestemmes")));
}

} // namespace
} // namespace kv::test
