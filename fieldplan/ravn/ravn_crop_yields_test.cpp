// A crop's rows over member 4711's field database and the demo norms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datalayer/normbuffers/norm_classes_open.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/ravn_field_fixture.h"
#include "fieldplan/ravn/ravn_tables.h"

namespace kv::test {
namespace {

// Prepares a converted field block for 2003 together with the crop, standard crop and crop type
// that ConvertCropYields takes, so that each test varies only the kind or the catch crop state.
class RavnCropYieldsTest : public RavnFieldTest {
protected:
    void SetUp() override {
        RavnFieldTest::SetUp();
        // A skip raised in the base SetUp does not end this function, so it has to return by
        // itself before touching the fixture data.
        if (IsSkipped())
            return;
        LoadFixture("minimal.txt");
        StartConversion();
        // ConvertCropYields takes its sub-field from the conversion's context, so the field block
        // goes first. If this assertion fails, the test body is not run.
        ASSERT_TRUE(
            conversion->ConvertFieldBlock(FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, 2003).at(0)));
        crop = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, 2003).at(0);
        stdCrop = NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        // The date matches the conversion's own norm date, which for harvest year 2003 is taken
        // from the year before.
        FieldBuffer<TDBBStdAfgr>(M_STDAFGR).FindNormInherited("    10  0LQV", D(2002, 8, 1), &stdCrop);
        cropType = NullRec<fr::TRec_LK_AFGROEDETYPE>(LK_AFGROEDETYPE);
        conversion->Buffers.Of<TDBBLKAfgroedeType>(LK_AFGROEDETYPE)
            .GetByNormRefInherited("    10  0LQV", D(2002, 8, 1), &cropType);
    }

    bool Convert(int32_t kind) {
        return conversion->ConvertCropYields(crop, 1, stdCrop, cropType, kind, lists);
    }

    fr::TRec_M_MARKAFGR crop{};
    fr::TRec_M_STDAFGR stdCrop{};
    fr::TRec_LK_AFGROEDETYPE cropType{};
    // Left empty in these tests, so no operation supplies a harvest date and DAAGO_HOESTTID is
    // expected to be -99.
    TSubFieldWorkLists lists;
};

// With no harvests the gathering still yields one main crop row. Its measured columns are -99,
// while the after-effect percentage is a real 0.
TEST_F(RavnCropYieldsTest, ACropWithoutHarvestGetsOneEmptyMainRowAndItsNormRow) {
    ASSERT_TRUE(Convert(20));
    ODBCdbCl& db = Target();
    // The id is read back from LK_UDBYTTE instead of being fixed, and the crop row and norm row
    // must both carry it.
    const int32_t udbId = Int(
        db, "select L2UDB_UDB_LBNR from LK_UDBYTTE where L2UDB_DELMARK_ID = 10 and L2UDB_UDBYTTE_TYPE = 20");
    EXPECT_GT(udbId, 0);
    EXPECT_EQ(Rows(db, AAD_AFGROEDER), 1);
    EXPECT_EQ(
        Rows(db, AAD_AFGROEDER,
             "where DAAGO_MRKID = 12030101 and DAAGO_UDBID = " + std::to_string(udbId) +
                 " and DAAGO_AFGRKAT = 20 and DAAGO_AFGRTYPEREF = '    10  0LQV' and DAAGO_AFGRGRP = 1 and "
                 "DAAGO_AFGRANV = 0 and DAAGO_ENHED = -99 and DAAGO_UDBYTTE = -99 and DAAGO_FORV_UDBYTTE = "
                 "-99 "
                 "and DAAGO_HOESTTID = -99 and DAAGO_BEH_AREAL = -99 and DAAGO_EFTERV6PCT = 0"),
        1);
    EXPECT_EQ(Rows(db, AAD_NORMER), 1);
    // No crop before it: no N norm. The crop's own figures are copied; the model's after-effect
    // sums the terms present.
    EXPECT_EQ(
        Rows(db, AAD_NORMER,
             "where DANRM_MRKID = 12030101 and DANRM_UDBID = " + std::to_string(udbId) +
                 " and DANRM_PLD = -99 and DANRM_MST = -99 and DANRM_MST_EFTERV = -99 and "
                 "DANRM_MST_GEO_KORR = -99 and DANRM_MST_FORFRUGTKORR = -99 and DANRM_KORRN_BEHOV = 120 and "
                 "DANRM_BERN_BEHOV = 150 and DANRM_UDB_KORR = 5 and DANRM_WMT_EFTERV = -99 and "
                 "DANRM_MODEL_EFTERV = 13 and DANRM_MAXNBEHOV_NORM = -99 and DANRM_FORHOEJUDBYTTE = -99 and "
                 "DANRM_NEKSTRAVEDKONSERKL = -99 and DANRM_NORMUDB = -99 and DANRM_PBEHOV = -99 and "
                 "DANRM_KBEHOV = -99 "
                 "and DANRM_PLDAFGRGRP = -99"),
        1);
    // Removal figures come from harvests, so none may be written here.
    EXPECT_EQ(Rows(db, AAD_FJERNET), 0);
}

// Kind 21 lies between the two accepted kinds, 20 and 22, and must be turned away before the first
// insert.
TEST_F(RavnCropYieldsTest, AnUnknownKindIsLoggedAndWritesNothing) {
    EXPECT_FALSE(Convert(21));
    EXPECT_EQ(Rows(Target(), AAD_AFGROEDER), 0);
    EXPECT_EQ(Rows(Target(), AAD_NORMER), 0);
    EXPECT_THAT(logLines, testing::Contains(testing::HasSubstr("Ukendt afgrødekategori: 21 for: ")));
}

TEST_F(RavnCropYieldsTest, ACatchCropFrom2002HasNoNitrogenNormUnlessTheSubFieldHasNoCatchCrop) {
    // Set directly on the conversion because NormerPld reads the type from this row when the norm
    // row is built.
    conversion->CatchCropAreaRow.DAEAA_TYPE = 1;
    ASSERT_TRUE(Convert(22));
    EXPECT_EQ(Rows(Target(), AAD_AFGROEDER, "where DAAGO_AFGRKAT = 22"), 1);
    // The expected value is 0, not the -99 that the main crop gets in the first test: the catch
    // crop rule replaces even a missing norm with a real zero.
    EXPECT_EQ(Rows(Target(), AAD_NORMER, "where DANRM_PLD = 0"), 1);
}

} // namespace
} // namespace kv::test
