/*
 * Checks the grazing calculation step by step: counting days, cutting periods, weighing by hours
 * and animals, adding up a livestock type's figures, and giving a crop its share. The expected
 * weights are written as the fractions they consist of, so a wrong factor can be found from the
 * test. The totals are compared in the fixed order livestock units, quantity, N, P, K.
 */
#include "fieldplan/ravn/grazing_totals.h"

#include <gtest/gtest.h>

#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

fr::TRec_M_PRODUKTIONSPROFIL Profile(TDateRec start, TDateRec end, int32_t animals) {
    fr::TRec_M_PRODUKTIONSPROFIL p;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_PRODUKTIONSPROFIL, &p);
    p.PPR_STARTDATO = start;
    p.PPR_SLUTDATO = end;
    p.PPR_ANTAL = animals;
    return p;
}

TEST(GrazingTotals, DaysAreCalendarDays) {
    // October to July is 304 days with both ends counted, and one more when the period contains a
    // leap day.
    EXPECT_EQ(RavnDaysInclusive(20021001, 20030731), 304);
    EXPECT_EQ(RavnDaysInclusive(20031001, 20040731), 305); // February 2004 has 29 days
    EXPECT_EQ(RavnDaysInclusive(20040228, 20040301), 3);
    EXPECT_EQ(RavnDaysInclusive(20030801, 20030801), 1);
}

TEST(GrazingTotals, APeriodAcrossTheYearCountsFromOctoberToJuly) {
    const auto clipped = ClipGrazingPeriod(20020915, 20031015, 20021001, 20030731);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(*clipped, (std::pair<int32_t, int32_t>{20021001, 20030731}));
    // These two periods miss the counted one by a single day, one after its end and one before its
    // start.
    EXPECT_FALSE(ClipGrazingPeriod(20030801, 20030901, 20021001, 20030731));
    EXPECT_FALSE(ClipGrazingPeriod(20020101, 20020930, 20021001, 20030731));

    const std::vector<double> weights = GrazingWeights(20021001, 20030731, 12, 20, {});
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_DOUBLE_EQ(weights[0], (304.0 / 365) * (12.0 / 24) * (20.0 / 10));
}

TEST(GrazingTotals, OverlappingProfilesReplaceTheHoldingsAnimals) {
    const fr::TRec_M_PRODUKTIONSPROFIL profiles[] = {
        Profile({2003, 5, 1}, {2003, 5, 10}, 30),  // inside
        Profile({2003, 7, 20}, {2003, 9, 30}, 40), // cut at 31 July
        Profile({2003, 8, 5}, {2003, 9, 30}, 50),  // outside
    };
    // The first profile gives 10 days with 30 animals; the second is cut to 20 to 31 July, 12 days
    // with 40. The holding's 20 animals are not used, not even for the days that no profile
    // covers.
    const std::vector<double> weights = GrazingWeights(20030401, 20030731, 24, 20, profiles);
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_DOUBLE_EQ(weights[0], (10.0 / 365) * 1 * 3);
    EXPECT_DOUBLE_EQ(weights[1], (12.0 / 365) * 1 * 4);
}

TEST(GrazingTotals, ContributionsWeighTheLivestockTypesFigures) {
    fr::TRec_KO_HUSDYRTYPE_KV type;
    InitRecord(TCatalogueGeneration{FieldGeneration}, KO_HUSDYRTYPE_KV, &type);
    type.DKHDT_DE_FAKTOR = 0.5;
    type.DKHDT_KG_HA = 100;
    type.DKHDT_KG_N = 10;
    type.DKHDT_KG_P = -99; // RAVN's missing
    type.DKHDT_KG_K = 8;
    TGrazeValues totals{};
    AddGrazing(totals, 2.0, type);
    AddGrazing(totals, 1.0, type);
    // The weights add up to 3, so 0.5 becomes 1.5 and 100 becomes 300. P stays at its starting 0
    // because its figure is missing.
    EXPECT_EQ(totals, (TGrazeValues{1.5, 300, 30, 0, 24}));

    std::string reason;
    EXPECT_EQ(GrazingGroup(1, reason), 1);
    EXPECT_EQ(GrazingGroup(2, reason), 2);
    EXPECT_FALSE(GrazingGroup(-99, reason));
    EXPECT_EQ(reason, "UDEFINERET");
    EXPECT_FALSE(GrazingGroup(3, reason));
    EXPECT_EQ(reason, "3 er ukendt");
}

TEST(GrazingTotals, ACropsShareOfItsRemovalGroup) {
    // Group 1 by the crop's own removal, group 2 by area; no totals to share: missing.
    EXPECT_DOUBLE_EQ(GrazingShare(1, 30, 10, 120, 40), 0.25);
    EXPECT_DOUBLE_EQ(GrazingShare(2, 30, 10, 120, 40), 0.25);
    EXPECT_TRUE(IsMissingFloat(GrazingShare(1, 30, 10, 0, 40)));
    EXPECT_TRUE(IsMissingFloat(GrazingShare(3, 30, 10, 120, 40)));

    const TGrazeValues totals{8, 4000, 100, MissingFloat, 60};
    const auto row = GrazingRemovalRow(12030101, 0.25, totals);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->DAUBI_MRKID, 12030101);
    EXPECT_EQ(row->DAUBI_ANTAL_DE, 2.0);
    EXPECT_EQ(row->DAUBI_MAENGDE, 1000.0);
    EXPECT_EQ(row->DAUBI_N, 25.0);
    // The missing P total is written as 0 and does not stop the row.
    EXPECT_EQ(row->DAUBI_P, 0.0);
    EXPECT_EQ(row->DAUBI_K, 15.0);
    EXPECT_FALSE(GrazingRemovalRow(12030101, MissingFloat, totals));
    // Without livestock units and quantity there is no row, whatever N, P and K are; a quantity
    // alone is enough.
    EXPECT_FALSE(GrazingRemovalRow(12030101, 0.25, TGrazeValues{0, 0, 100, 10, 60}));
    EXPECT_TRUE(GrazingRemovalRow(12030101, 0.25, TGrazeValues{0, 10, 0, 0, 0}));
}

} // namespace
} // namespace kv
