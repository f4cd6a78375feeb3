/*
 * Checks the account tables without a database: which rows a nutrient gets and in what order, how
 * column names and labels are formed, and the exact Danish texts. Expected texts are written out
 * in full, so a change in wording or in a capital letter fails here.
 */
#include "evledger/reports/farm_gate_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

// Returns the texts of one side in the order FarmGateRows gives them.
std::vector<std::string> Texts(int nutrient, bool removed) {
    std::vector<std::string> texts;
    for (const FarmGateRow& row : FarmGateRows(nutrient))
        if (row.removed == removed)
            texts.push_back(row.text);
    return texts;
}

TEST(FarmGateRowsTest, EachNutrientHasItsRowsSuppliedBeforeRemoved) {
    // Eight supplied rows apply to every nutrient. Deposition and irrigation make 10 for numbers 1
    // to 4, and the two nitrogen rows make 12 for number 0. The removed side is 7 throughout.
    EXPECT_EQ(Texts(0, false).size(), 12u);
    EXPECT_EQ(Texts(0, true).size(), 7u);
    EXPECT_EQ(Texts(1, false).size(), 10u);
    EXPECT_EQ(Texts(5, false).size(), 8u);
    EXPECT_EQ(Texts(6, true).size(), 7u);
    using ::testing::Contains;
    using ::testing::Not;
    EXPECT_THAT(Texts(1, false), Not(Contains("Kvælstoffiksering")));
    EXPECT_THAT(Texts(1, false), Not(Contains("Ammoniak til halm")));
    EXPECT_THAT(Texts(1, false), Contains("Deposition"));
    EXPECT_THAT(Texts(5, false), Not(Contains("Deposition")));
    EXPECT_THAT(Texts(5, false), Not(Contains("Markvanding")));
    const std::vector<FarmGateRow> rows = FarmGateRows(3);
    // The counts above would not notice a supplied row placed among the removed ones; this does.
    EXPECT_TRUE(
        std::is_partitioned(rows.begin(), rows.end(), [](const FarmGateRow& r) { return !r.removed; }));
}

TEST(FarmGateRowsTest, ColumnsCarryTheNutrientsSuffixAndCombinedRowsSumSeveral) {
    const std::vector<FarmGateRow> rows = FarmGateRows(3);
    const auto sold =
        std::find_if(rows.begin(), rows.end(), [](const FarmGateRow& r) { return r.band == "cbDyrSolgt"; });
    // Stops the test before a missing row is dereferenced.
    ASSERT_NE(sold, rows.end());
    EXPECT_EQ(sold->label, "lblDyrSolgt");
    EXPECT_EQ(sold->columns, (std::vector<std::string>{"f_sdk_solgt_kg_mg", "f_sdk_tilvaekst_kg_mg",
                                                       "f_bek_besaetnforsk_kg_mg"}));
    const auto manure = std::find_if(rows.begin(), rows.end(),
                                     [](const FarmGateRow& r) { return r.band == "cbHusdyrGoednSolgt"; });
    EXPECT_EQ(manure->columns, std::vector<std::string>{"f_kok_husdg_solgt_mg"});
}

TEST(FarmGateRowsTest, TextsAndReferencesPerNutrient) {
    EXPECT_EQ(FarmGateNutrientOf(0).title, "Kvælstofregnskab - bedriften, kg N");
    EXPECT_EQ(FarmGateNutrientOf(4).title, "Svovlregnskab - bedrift, kg S");
    // The capital "Kg" is intended for this nutrient; the next line has the small one.
    EXPECT_EQ(FarmGateNutrientOf(3).surplusTotal, "Magnesiumoverskud, Kg Mg i alt");
    EXPECT_EQ(FarmGateNutrientOf(2).surplusPerHa, "Kaliumoverskud, kg K pr. ha");
    EXPECT_EQ(FarmGateNutrientOf(6).reference, "Referencetal, kg Zn pr. ha");
    EXPECT_EQ(FarmGateNutrientOf(5).remarkField, "f_per_bem_ns_bedr_cu");
    EXPECT_EQ(FarmGateNutrientOf(1).formName, "qrFosforregnskab");
    // Compared as a list, so the order of the two columns is tested as well.
    EXPECT_EQ(FarmGateReferenceOf(0).columns,
              (std::vector<std::string>{"f_rod_n_overskud_bedr_kg_pr_ha", "f_rek_n_oversk_bedr_kg_pr_ha"}));
    EXPECT_FALSE(FarmGateReferenceOf(4).real);
    EXPECT_TRUE(FarmGateReferenceOf(5).real);
    // The last valid number is 6, so 7 is the first one past the table.
    EXPECT_THROW(FarmGateNutrientOf(7), std::out_of_range);
}

} // namespace
} // namespace kv
