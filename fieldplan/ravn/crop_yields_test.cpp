#include "fieldplan/ravn/crop_yields.h"

#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {
namespace {

// The defaults describe a treated main-product harvest of category 3, which also counts as a
// removal. Harvested and planned quantity are equal, so tests that need them to differ set the
// planned yield afterwards. The line quantity of 7 differs from the quantities passed in, which
// makes it visible when it replaces a marker.
THarvestYield Harvest(double area, double quantity, int32_t yieldType = 100, char behandling = 'J',
                      bool main = true) {
    THarvestYield y;
    y.Date = 20030812;
    y.TreatedArea = area;
    y.Quantity = quantity;
    y.PlannedYield = quantity;
    y.NormQuantity = 7.0;
    y.MainProduct = main;
    y.YieldTypeNormNo = yieldType;
    y.Behandling = behandling;
    y.Unit = 4;
    return y;
}

// A removal norm of 85 % dry matter with 2 % N, 0.4 % P and 1 % K; counts its look-ups.
struct Norms {
    // Counts calls that find no norm too, because the increment comes before the check of found.
    int calls = 0;
    bool found = true;
    TRemovalNormLookup Lookup() {
        // The lambda holds a pointer to this object, so the Norms object must outlive the look-up
        // made from it.
        return [this](int32_t) -> std::optional<fr::TRec_NT_NORM_NFJERNET> {
            ++calls;
            if (!found)
                return std::nullopt;
            fr::TRec_NT_NORM_NFJERNET n;
            InitRecord(TCatalogueGeneration{FieldGeneration}, NT_NORM_NFJERNET, &n);
            n.DNNFJ_TORSTOFPRENHED = 85;
            n.DNNFJ_N_INDHOLD = 2;
            n.DNNFJ_P_INDHOLD = 0.4;
            n.DNNFJ_K_INDHOLD = 1;
            return n;
        };
    }
};

TEST(CropYields, YieldCategoriesFollowTheYieldType) {
    struct Case {
        int32_t normNo;
        char behandling;
        // 812 gives category 1 for either letter, and 1812 shows that the hundreds digit counts
        // and not the whole quotient. The last two cases show that an unknown letter gives 0
        // whatever the number is.
        int32_t category;
    } cases[] = {{812, 'N', 1}, {812, 'J', 1}, {1812, 'J', 1}, {100, 'N', 2},
                 {100, 'J', 3}, {812, ' ', 0}, {100, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(YieldCategory(c.normNo, c.behandling), c.category) << c.normNo << " " << c.behandling;
}

TEST(CropYields, ACropWithoutHarvestGetsOneEmptyMainRow) {
    Norms norms;
    TCropYieldGathering g(MainCropKind, 1);
    // Rows is called without any Add, so the row comes from the rule that a crop with no yield
    // gets category 1. The slot was never reached, hence a use code of 0 and not 21.
    const TCropYieldRows rows = g.Rows(10.0, RavnMissing);
    ASSERT_EQ(rows.Crops.size(), 1u);
    const fr::TRec_AAD_AFGROEDER& r = rows.Crops[0].Row;
    EXPECT_EQ(r.DAAGO_AFGRKAT, 20);
    EXPECT_EQ(r.DAAGO_AFGRANV, 0);
    EXPECT_EQ(r.DAAGO_AFGRGRP, 1);
    EXPECT_EQ(r.DAAGO_ENHED, -99);
    EXPECT_EQ(r.DAAGO_UDBYTTE, -99.0);
    EXPECT_EQ(r.DAAGO_FORV_UDBYTTE, -99.0);
    EXPECT_EQ(r.DAAGO_BEH_AREAL, -99.0);
    EXPECT_EQ(r.DAAGO_HOESTTID, -99);
    EXPECT_FALSE(rows.Removal[0]);
    EXPECT_FALSE(rows.Removal[1]);
    EXPECT_EQ(norms.calls, 0);
}

TEST(CropYields, TwoHarvestsOfOneLineAreAveragedOverTheSubField) {
    Norms norms;
    TCropYieldGathering g(MainCropKind, 1);
    // The areas 3 and 5 do not fill the sub-field of 10. The yield is spread over the whole
    // sub-field: (3 × 6 + 5 × 8) / 10 = 5.8.
    g.Add(Harvest(3, 6), norms.Lookup());
    g.Add(Harvest(5, 8), norms.Lookup());
    const TCropYieldRows rows = g.Rows(10.0, 20030815);
    ASSERT_EQ(rows.Crops.size(), 1u);
    const fr::TRec_AAD_AFGROEDER& r = rows.Crops[0].Row;
    EXPECT_EQ(rows.Crops[0].Category, 3);
    EXPECT_EQ(r.DAAGO_AFGRANV, 23);
    EXPECT_DOUBLE_EQ(r.DAAGO_UDBYTTE, 5.8);
    EXPECT_DOUBLE_EQ(r.DAAGO_FORV_UDBYTTE, 5.8);
    // The treated area is that of the second harvest, not the sum of 8.
    EXPECT_EQ(r.DAAGO_BEH_AREAL, 5.0);
    EXPECT_EQ(r.DAAGO_ENHED, 4);
    EXPECT_EQ(r.DAAGO_HOESTTID, 20030815);
    // Quantity × 85 % dry matter × content, summed over both harvests: 6 and 8 units.
    ASSERT_TRUE(rows.Removal[0]);
    EXPECT_DOUBLE_EQ(rows.Removal[0]->DAFJR_N_FJ, 14 * 0.85 * 2);
    EXPECT_DOUBLE_EQ(rows.Removal[0]->DAFJR_P_FJ, 14 * 0.85 * 0.4);
    EXPECT_DOUBLE_EQ(rows.Removal[0]->DAFJR_K_FJ, 14 * 0.85 * 1);
    EXPECT_EQ(rows.Removal[0]->DAFJR_N_FIX, -99.0);
    // The norm is looked up once per treated harvest; nothing is kept between the two calls.
    EXPECT_EQ(norms.calls, 2);
}

TEST(CropYields, AYieldType812IsCategoryOneAndGivesNoByProductHarvestDate) {
    Norms norms;
    TCropYieldGathering g(MainCropKind, 1);
    // The hundreds digit 8 puts this untreated by-product in category 1, and harvests of that
    // category leave the by-product harvest date missing.
    g.Add(Harvest(10, 3, 812, 'N', false), norms.Lookup());
    TCropYieldRows rows = g.Rows(10.0, RavnMissing);
    // No main yield: the main row of the by-product's category, then the by-product row.
    ASSERT_EQ(rows.Crops.size(), 2u);
    EXPECT_EQ(rows.Crops[0].Product, 1);
    EXPECT_EQ(rows.Crops[0].Category, 1);
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_UDBYTTE, -99.0);
    EXPECT_EQ(rows.Crops[1].Product, 2);
    EXPECT_EQ(rows.Crops[1].Category, 1);
    EXPECT_EQ(rows.Crops[1].Row.DAAGO_AFGRKAT, 21);
    EXPECT_EQ(rows.Crops[1].Row.DAAGO_AFGRANV, 21);
    EXPECT_EQ(rows.Crops[1].Row.DAAGO_HOESTTID, -99);

    // An untreated by-product of another type is category 2 and dates the by-product harvest.
    TCropYieldGathering straw(MainCropKind, 1);
    // Norm number 200 has hundreds digit 2, so the letter N decides and gives category 2. The
    // harvest date of the by-product row is then the helper's date.
    straw.Add(Harvest(10, 3, 200, 'N', false), norms.Lookup());
    rows = straw.Rows(10.0, RavnMissing);
    ASSERT_EQ(rows.Crops.size(), 2u);
    EXPECT_EQ(rows.Crops[0].Category, 2);
    // The main row exists just to accompany the by-product. Its own slot was never reached, so its
    // use code is 0 although its category is 2.
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_AFGRANV, 0);
    EXPECT_EQ(rows.Crops[1].Category, 2);
    EXPECT_EQ(rows.Crops[1].Row.DAAGO_HOESTTID, 20030812);
    // Untreated yields are not removals.
    EXPECT_EQ(norms.calls, 0);
    EXPECT_FALSE(rows.Removal[1]);
}

TEST(CropYields, NoSubFieldAreaGivesMissingYieldsAndGroup13NoRemoval) {
    Norms norms;
    TCropYieldGathering g(MainCropKind, 13);
    g.Add(Harvest(3, 6), norms.Lookup());
    // A sub-field area of 0 makes both yields missing instead of failing on the division, while
    // the treated area of 3 is copied without dividing. Group 13 stops the removal before the norm
    // is looked up, so the count stays 0.
    const TCropYieldRows rows = g.Rows(0.0, RavnMissing);
    ASSERT_EQ(rows.Crops.size(), 1u);
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_UDBYTTE, -99.0);
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_FORV_UDBYTTE, -99.0);
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_BEH_AREAL, 3.0);
    EXPECT_FALSE(rows.Removal[0]);
    EXPECT_EQ(norms.calls, 0);
    for (int32_t group : {9, 10, 11, 13, 15, 16})
        EXPECT_TRUE(IsGroupWithoutRemoval(group)) << group;
    EXPECT_FALSE(IsGroupWithoutRemoval(1));
}

TEST(CropYields, AFromNormMarkerTakesTheYieldLinesQuantityInItsColumn) {
    Norms norms;
    TCropYieldGathering g(MainCropKind, 1);
    // The two harvests carry the marker in opposite columns, which shows that each column is
    // replaced on its own. Harvested: (7 + 4) × 10 / 10 = 11. Planned: (5 + 7) × 10 / 10 = 12.
    THarvestYield y = Harvest(10, NormFloat);
    y.PlannedYield = 5;
    g.Add(y, norms.Lookup());
    THarvestYield planned = Harvest(10, 4);
    planned.PlannedYield = NormFloat;
    g.Add(planned, norms.Lookup());
    const TCropYieldRows rows = g.Rows(10.0, RavnMissing);
    ASSERT_EQ(rows.Crops.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.Crops[0].Row.DAAGO_UDBYTTE, 7.0 + 4.0);
    EXPECT_DOUBLE_EQ(rows.Crops[0].Row.DAAGO_FORV_UDBYTTE, 5.0 + 7.0);
    ASSERT_TRUE(rows.Removal[0]);
    // The removal uses the replaced quantity as well: 7 + 4 = 11 units.
    EXPECT_DOUBLE_EQ(rows.Removal[0]->DAFJR_N_FJ, 11 * 0.85 * 2);
}

TEST(CropYields, RemovalRowsOfZeroAndOfAMissingNorm) {
    // A zero harvest with a norm: a main removal row of zeros.
    Norms norms;
    TCropYieldGathering zero(MainCropKind, 1);
    THarvestYield y = Harvest(10, 0);
    // The planned yield of 6 marks category 3 as met although nothing was harvested. The removal
    // sums are then 0 and not missing, which is what gives the row of zeros.
    y.PlannedYield = 6;
    zero.Add(y, norms.Lookup());
    TCropYieldRows rows = zero.Rows(10.0, RavnMissing);
    ASSERT_TRUE(rows.Removal[0]);
    EXPECT_EQ(rows.Removal[0]->DAFJR_N_FJ, 0.0);
    EXPECT_EQ(rows.Removal[0]->DAFJR_K_FJ, 0.0);
    EXPECT_EQ(rows.Removal[0]->DAFJR_N_FIX, -99.0);

    // No norm: no removal row; a catch crop's rows are 22 and 23.
    norms.found = false;
    TCropYieldGathering missing(CatchCropKind, 1);
    // Both harvests are treated and would count as removals, but without a norm the sums stay
    // missing. The crop rows are written all the same.
    missing.Add(Harvest(10, 6), norms.Lookup());
    missing.Add(Harvest(10, 2, 100, 'J', false), norms.Lookup());
    rows = missing.Rows(10.0, RavnMissing);
    ASSERT_EQ(rows.Crops.size(), 2u);
    EXPECT_EQ(rows.Crops[0].Row.DAAGO_AFGRKAT, 22);
    EXPECT_EQ(rows.Crops[1].Row.DAAGO_AFGRKAT, 23);
    EXPECT_FALSE(rows.Removal[0]);
    EXPECT_FALSE(rows.Removal[1]);
}

TEST(CropYields, ACatchCropsNitrogenNormFromHarvestYear2002) {
    struct Case {
        int32_t kind, year, catchCropType;
        double pld;
    } cases[] = {
        {CatchCropKind, 2001, 1, 120}, {CatchCropKind, 2002, 1, 0}, {CatchCropKind, 2002, 9, 120},
        {MainCropKind, 2003, 1, 120},  {CatchCropKind, 2003, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormerPld(c.kind, c.year, c.catchCropType, 120), c.pld) << c.kind << " " << c.year;
}

TEST(CropYields, TheHarvestDateIsTheLatestHarvestOperation) {
    TIntPairList ops(5);
    ops.SetSorted(true);
    ops.Duplicates = 1;
    EXPECT_FALSE(HarvestDateOfOperations(ops));
    ops.Add({RavnDateToDayNo(20030801) * 10000 + 5003, 1});
    // This operation is the latest of the three but has code 7, so it must not set the date. The
    // answer is 20 August, the later of the two operations of code 3.
    ops.Add({RavnDateToDayNo(20030910) * 10000 + 5007, 1});
    ops.Add({RavnDateToDayNo(20030820) * 10000 + 5003, 1});
    EXPECT_EQ(HarvestDateOfOperations(ops), 20030820);
}

TEST(CropYields, ThePreviousCatchCropFigureCountsEarlierFieldsWithACatchCrop) {
    auto chron = [](int32_t mrk, int32_t earlier, double share) {
        fr::TRec_AAD_MARKKRON k;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_MARKKRON, &k);
        k.DAMKR_MRKID = mrk;
        k.DAMKR_TIDL_MRKID = earlier;
        k.DAMKR_DEL_AREAL = share;
        return k;
    };
    auto catchCrop = [](int32_t mrk, int32_t type) {
        fr::TRec_AAD_EFTERAFGROEDEAREAL e;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_EFTERAFGROEDEAREAL, &e);
        e.DAEAA_MRKID = mrk;
        e.DAEAA_TYPE = type;
        return e;
    };
    // For field 1, only earlier field 11 counts: 12 × 2.0 = 24. Field 12 has type 9, and the share
    // of 4.0 belongs to field 2.
    const fr::TRec_AAD_MARKKRON chronology[] = {chron(1, 11, 2.0), chron(1, 12, 0.5), chron(2, 11, 4.0),
                                                chron(1, 13, 1.0)};
    // 13 has no catch-crop row; the first row of 11 counts, not the second.
    const fr::TRec_AAD_EFTERAFGROEDEAREAL catchCrops[] = {catchCrop(11, 1), catchCrop(12, 9),
                                                          catchCrop(11, 9)};
    EXPECT_DOUBLE_EQ(PreviousCatchCropFigure(1, chronology, catchCrops), 24.0);
    // A field outside the chronology gives missing and not 0, as does one whose earlier fields had
    // no catch crop.
    EXPECT_TRUE(IsMissingFloat(PreviousCatchCropFigure(3, chronology, catchCrops)));
    const fr::TRec_AAD_EFTERAFGROEDEAREAL none[] = {catchCrop(12, 9)};
    EXPECT_TRUE(IsMissingFloat(PreviousCatchCropFigure(1, chronology, none)));
}

} // namespace
} // namespace kv
