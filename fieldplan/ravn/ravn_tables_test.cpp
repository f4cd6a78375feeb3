// The look-ups of the RAVN buffers on the monitoring source.
#include "fieldplan/ravn/ravn_tables.h"

#include "datalayer/normbuffers/buffer_variables.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "fieldplan/ravn/ravn_fixture.h"
#include "platform/platform_errors.h"

namespace kv::test {
namespace {

using RavnTables = RavnBufferTest;

// Goes through LkGoedningsType, which fills the key, runs the look-up and gives the RAVN number of
// the row, or -99 when there is none.
TEST_F(RavnTables, ManureTypesMatchByNumberAndAnyCommonCategoryBit) {
    auto type = [&](int32_t kv3, int32_t mask, int32_t ravn) {
        auto r = NullRec<fr::TRec_LK_GOEDNINGSTYPER>(LK_GOEDNINGSTYPER);
        r.L1GDT_KV3TYPENR = kv3;
        r.L1GDT_KAT_MASKEVAL = mask;
        r.L1GDT_RAVNTYPENR = ravn;
        Put(Source(), LK_GOEDNINGSTYPER, r);
    };
    // Type 3 has two rows with disjoint masks, so the bit asked for decides between them; type 4
    // has one row.
    type(3, 0b0110, 31);
    type(3, 0b1000, 32);
    type(4, 0b0001, 41);
    struct Case {
        int32_t kv3, mask, ravn;
    } cases[] = {{3, 0b0010, 31}, {3, 0b1100, 31},  {3, 0b1000, 32},
                 {3, 0, -99},     {4, 0b0010, -99}, {5, 1, -99}};
    // Mask 1100 overlaps both rows of type 3 and yields 31, the row put first. Type 4 with mask
    // 0010 has the right number but no common bit, and type 5 has no row at all, so both give -99.
    for (const Case& c : cases)
        EXPECT_EQ(conversion->LkGoedningsType(c.kv3, c.mask), c.ravn) << c.kv3 << " " << c.mask;
}

// Covers the two buffers that search by period, each with one date inside the row's period and one
// outside it.
TEST_F(RavnTables, PeriodLookUpsTakeTheRowWhosePeriodHoldsTheDate) {
    auto removed = NullRec<fr::TRec_NT_NORM_NFJERNET>(NT_NORM_NFJERNET);
    removed.DNNFJ_NORMNR = 7;
    removed.DNNFJ_UDBART = 1;
    removed.DNNFJ_NORMTID = D(2000, 8, 1);
    removed.DNNFJ_SLUTTID = D(2004, 7, 31);
    removed.DNNFJ_N_INDHOLD = 1.5;
    Put(Source(), NT_NORM_NFJERNET, removed);
    auto& buffer = conversion->Buffers.Of<TDBBNormTabNFjernet>(NT_NORM_NFJERNET);
    auto key = NullRec<fr::TRec_NT_NORM_NFJERNET>(NT_NORM_NFJERNET);
    key.DNNFJ_NORMNR = 7;
    key.DNNFJ_UDBART = 1;
    // The wanted date goes into the period's start column, where the search reads it.
    key.DNNFJ_NORMTID = D(2003, 1, 1);
    int32_t index = 0;
    // False means found, and key now holds the whole stored row.
    EXPECT_FALSE(buffer.Find(&key, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(key.DNNFJ_N_INDHOLD, 1.5);
    // The hit replaced the date in key by the row's start, 2000-08-01, so it has to be set again.
    // 2005-01-01 lies after the end of 2004-07-31.
    key.DNNFJ_NORMTID = D(2005, 1, 1);
    EXPECT_TRUE(buffer.Find(&key, index));
    // The index from the earlier hit must not survive a miss.
    EXPECT_EQ(index, 0);

    auto animal = NullRec<fr::TRec_KO_HUSDYRTYPE_KV>(KO_HUSDYRTYPE_KV);
    animal.DKHDT_NORMNR = 12;
    animal.DKHDT_NORMTID = D(2001, 1, 1);
    animal.DKHDT_SLUTTID = D(2001, 12, 31);
    animal.DKHDT_KATEGORI = 2;
    Put(Source(), KO_HUSDYRTYPE_KV, animal);
    auto want = NullRec<fr::TRec_KO_HUSDYRTYPE_KV>(KO_HUSDYRTYPE_KV);
    want.DKHDT_NORMNR = 12;
    want.DKHDT_NORMTID = D(2001, 6, 1);
    auto& animals = conversion->Buffers.Of<TDBBLKHusdyrType>(KO_HUSDYRTYPE_KV);
    EXPECT_FALSE(animals.Find(&want, index));
    EXPECT_EQ(want.DKHDT_KATEGORI, 2);
    // One day past the row's last day, 2001-12-31.
    want.DKHDT_NORMTID = D(2002, 1, 1);
    EXPECT_TRUE(animals.Find(&want, index));
}

// The order of the calls matters: the inherited look-up changes how the buffer answers the plain
// one afterwards.
TEST_F(RavnTables, CropTypesAreFoundByNormReferenceAndOnceAskedAlsoFromAHigherLevel) {
    // Source and level are set before the buffer is used, and the WHERE text expected below
    // carries the source QV for level L.
    SetKilde("QV", "ABC", "1234");
    SetNiveau('V');
    auto crop = NullRec<fr::TRec_LK_AFGROEDETYPE>(LK_AFGROEDETYPE);
    crop.L1AGT_NORMNR = 5;
    crop.L1AGT_PARTINR = 0;
    crop.L1AGT_NIVEAU[0] = 'L';
    PutFieldText(crop.L1AGT_KILDE, "QV");
    crop.L1AGT_NORMTID = D(2000, 1, 1);
    crop.L1AGT_SLUTTID = D(2099, 12, 31);
    crop.L1AGT_AFGRGRP = 17;
    Put(Source(), LK_AFGROEDETYPE, crop);
    auto& crops = conversion->Buffers.Of<TDBBLKAfgroedeType>(LK_AFGROEDETYPE);
    EXPECT_EQ(crops.GetWhere('L'), "WHERE L1AGT_NIVEAU = 'L' AND L1AGT_KILDE = 'QV'");
    auto rec = NullRec<fr::TRec_LK_AFGROEDETYPE>(LK_AFGROEDETYPE);
    // The reference spells number 5, part 0, level L and source QV, the same values as the row put
    // above.
    crops.GetByNormRef("000005000LQV", D(2003, 8, 1), &rec);
    EXPECT_EQ(rec.L1AGT_AFGRGRP, 17);
    // The same number and part at level V with source ABC, for which no row was put.
    const std::string adviser = "000005000VABC";
    try {
        crops.GetByNormRef(adviser, D(2003, 8, 1), &rec);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_EQ(std::string(e.what()),
                  "LK_AFGROEDETYPE har ingen poster, der passer til normref '" + adviser + "'");
    }
    // Cleared so that a 17 afterwards can only come from the new read, not from the earlier one.
    rec.L1AGT_AFGRGRP = 0;
    crops.GetByNormRefInherited(adviser, D(2003, 8, 1), &rec);
    EXPECT_EQ(rec.L1AGT_AFGRGRP, 17);
    rec.L1AGT_AFGRGRP = 0;
    // The very call that raised EKvMissingData above now succeeds, because the inherited look-up
    // has been asked in between.
    crops.GetByNormRef(adviser, D(2003, 8, 1), &rec);
    EXPECT_EQ(rec.L1AGT_AFGRGRP, 17) << "the switch stays on";
    // Inheritance widens the level, not the time: 1999-08-01 is before the row's start of
    // 2000-01-01 and still raises.
    EXPECT_THROW(crops.GetByNormRef("000005000LQV", D(1999, 8, 1), &rec), EKvMissingData);
}

TEST_F(RavnTables, AStationIsFoundByNumberOrReported) {
    auto station = NullRec<fr::TRec_KO_IDST>(KO_IDST);
    station.DKIST_IDST = 5;
    station.DKIST_STNR = 501;
    Put(Source(), KO_IDST, station);
    TDBBWMT_IDSt stations;
    auto rec = NullRec<fr::TRec_KO_IDST>(KO_IDST);
    stations.GetByNo(5, &rec);
    EXPECT_EQ(rec.DKIST_STNR, 501);
    // Reset between the two calls, so the second one is shown to fill the record again.
    rec.DKIST_STNR = 0;
    stations.GetByNo(5, &rec);
    EXPECT_EQ(rec.DKIST_STNR, 501);
    try {
        stations.GetByNo(99, &rec);
        ADD_FAILURE();
    } catch (const EKvMissingData& e) {
        EXPECT_STREQ(e.what(), "TabWMT_IDST indeholder ingen nøgle med værdien 99");
    }
}

// The version text is read at each check, so changing the member between two calls changes the
// outcome.
TEST_F(RavnTables, TheConversionKnowsItsProgramVersionAndRemarks) {
    EXPECT_EQ(conversion->ProgramVersion(), (std::array<int32_t, 4>{1, 2, 3, 4}));
    // The third part is no number, which must raise rather than give a version with a zero in it.
    conversion->ProgramVersionText = "1.2.x.4";
    EXPECT_THROW(conversion->ProgramVersion(), EConvertError);
    auto remark = NullRec<fr::TRec_M_WMT_BEMAERK>(M_WMT_BEMAERK);
    // Two letters are enough when the text is shorter than three characters.
    PutFieldText(remark.DMBEM_BEMAERK, "Æø");
    EXPECT_EQ(conversion->WmtRemarkText(remark), "Æø");
    PutFieldText(remark.DMBEM_BEMAERK, "1 abc");
    EXPECT_EQ(conversion->WmtRemarkText(remark), "");
    conversion->Context.CurrentSubField.Mark.MAR_MARKNR = 12;
    // A missing subfield number leaves a blank after the dash, so the marker value never shows in
    // the label.
    conversion->Context.CurrentSubField.Delmark.DMK_DELMARKNR = MissingInt;
    EXPECT_EQ(conversion->SubFieldLabel(), "12- ");
}

// TableToDBB and the conversion must give the same pointer for a target table, so freeing the
// conversion's buffers has to clear the data layer's variable too.
TEST_F(RavnTables, TheTargetBuffersAreTheDataLayersConversionVariables) {
    EXPECT_EQ(TableToDBB(AAD_MARKER), conversion->Buffers.Buffer(AAD_MARKER));
    conversion->FreeConvBuffers();
    EXPECT_EQ(TableToDBB(AAD_MARKER), nullptr);
    EXPECT_EQ(conversion->Buffers.Buffer(LK_MARK), nullptr);
    // A look-up after the buffers are freed raises an error instead of reaching through a null
    // pointer.
    EXPECT_THROW(conversion->LkEjendom(2003, "M"), EKvFatalErr);
    // Freeing a second time must do no harm.
    conversion->FreeConvBuffers();
}

} // namespace
} // namespace kv::test
