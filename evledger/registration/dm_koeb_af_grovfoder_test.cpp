/*
 * Tests the roughage area through its datasets and the totals stored in the database. A test opens
 * the three datasets, fills a line field by field so that the change handlers run, posts it, and
 * reads the recomputed totals back with a query. The cases cover rounding, conversion between
 * units, percent against grams, refusal of an unusable feed and the carrying of end stocks into a
 * new period. The feed is chosen first in a line, because that choice copies the norm values the
 * later steps depend on.
 */
#include "evledger/registration/dm_koeb_af_grovfoder.h"

#include <gtest/gtest.h>

#include "evledger/registration/feed_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class FeedAreasRoughageBought : public FeedAreas {
protected:
    TClientDataSet& D() { return roughageBought->cdsKoebAfGrovfoderDetail; }
    void Open() {
        OpenAll(D(), roughageBought->cdsKoebAfGrovfoderSum, roughageBought->cdsKoebAfGrovfoderKons);
    }
    void Close() {
        CloseAll(D(), roughageBought->cdsKoebAfGrovfoderSum, roughageBought->cdsKoebAfGrovfoderKons);
    }
    Variant Kons(const std::string& column, int period = 0) {
        return KonsOf("tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id", column, period);
    }
    double F(const std::string& f) { return D().FieldByName(f).AsFloat(); }
};

// The unrounded sum would give 3.24 / 6.25 = 0.518, which rounds to 1, so 18 FE is a quantity
// where the two orders of rounding differ.
TEST_F(FeedAreasRoughageBought, TheProteinSumIsWholeKgBeforeItBecomesN) {
    Open();
    // 18 FE silage hold 3.24 kg protein: 3 whole kg are 0.48 kg N, 0 kg; as summed it would be 1.
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    D().FieldByName("f_kgd_indkoebt_maengde_fe").SetAsInteger(18);
    D().Post();
    EXPECT_EQ(Kons("f_kgk_kg_n").AsInt(), 0);
}

TEST_F(FeedAreasRoughageBought, FeedUnitsBecomeNutrientsThroughTheDryMatterPerFeedUnit) {
    Open();
    EXPECT_EQ(Kons("f_kgk_kg_n").AsInt(), 0); // opening stores a row of zeros
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    EXPECT_DOUBLE_EQ(F("f_kgd_kg_ts_pr_fe"), 1.2);
    EXPECT_DOUBLE_EQ(F("f_kgd_gr_k_pr_kg_ts"), 0); // an empty norm value becomes 0
    D().FieldByName("f_kgd_indkoebt_maengde_fe").SetAsInteger(10000);
    D().Post();
    EXPECT_EQ(D().FieldByName("lf_kgd_kode_parti").AsString(), "501-1");
    EXPECT_EQ(Kons("f_kgk_kg_n").AsInt(), 288); // 1800 kg protein
    // 10000 FE * 1.2 = 12000 kg dry matter, at 3 g P per kg 36 kg.
    EXPECT_EQ(Kons("f_kgk_kg_p").AsInt(), 36);
    EXPECT_EQ(Kons("f_kgk_opfodret_kg_n").AsInt(), 288);
    TClientDataSet& s = roughageBought->cdsKoebAfGrovfoderSum;
    s.Append();
    s.FieldByName("f_kgs_var_id").SetAsInteger(Beets);
    // Typed in ae on purpose: the handler has to carry the 500 into the stored FE field, which is
    // checked after the post.
    s.FieldByName("cf_kgs_indkoebt_maengde_ae").SetAsInteger(500);
    s.FieldByName("f_kgs_kg_n_ialt").SetAsInteger(12);
    s.Post();
    EXPECT_EQ(s.FieldByName("f_kgs_indkoebt_maengde_fe").AsInteger(), 500);
    // 288 kg from the detail line plus the 12 kg typed on the sum line; the start stock below
    // stays 0, as sum lines do not reach the stocks.
    EXPECT_EQ(Kons("f_kgk_kg_n").AsInt(), 300);
    EXPECT_EQ(Kons("f_kgk_beholdn_start_kg_n").AsInt(), 0);

    // Stocks without purchase: each fed figure is start − end.
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    D().FieldByName("f_kgd_beholdning_start_fe").SetAsInteger(1000);
    D().FieldByName("f_kgd_beholdning_slut_fe").SetAsInteger(400);
    D().Post();
    EXPECT_EQ(Kons("f_kgk_beholdn_start_kg_n").AsInt(), 29); // 180 kg protein
    EXPECT_EQ(Kons("f_kgk_beholdn_slut_kg_n").AsInt(), 12);  // 72 kg protein = 11.52
    EXPECT_EQ(Kons("f_kgk_opfodret_kg_n").AsInt(), 300 + 29 - 12);
    // Phosphorus is rounded per family first: 1200 kg dry matter * 3 g = 3.6, so 4, and 480 kg * 3
    // g = 1.44, so 1.
    EXPECT_EQ(Kons("f_kgk_opfodret_kg_p").AsInt(), 36 + 4 - 1);
}

TEST_F(FeedAreasRoughageBought, AnAmountTypedInAnyUnitIsStoredInFeedUnits) {
    Open();
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    // 2400 kg / 1.2 kg per FE = 2000 FE, from which the other units follow.
    D().FieldByName("cf_kgd_indkoebt_maengde_kg").SetAsFloat(2400);
    EXPECT_EQ(D().FieldByName("f_kgd_indkoebt_maengde_fe").AsInteger(), 2000);
    EXPECT_DOUBLE_EQ(F("cf_kgd_indkoebt_maengde_hkg"), 24);
    EXPECT_DOUBLE_EQ(F("cf_kgd_indkoebt_maengde_ton"), 2.4);
    EXPECT_EQ(D().FieldByName("cf_kgd_indkoebt_maengde_ae").AsInteger(), 2000); // shown "20,00"
    EXPECT_EQ(D().FieldByName("cf_kgd_indkoebt_maengde_ae").DisplayFormat, "######,##");
    // 12 hkg are 1200 kg, and 1200 / 1.2 = 1000 FE. The ae typed next equal FE one to one, and 750
    // FE * 1.2 = 900 kg.
    D().FieldByName("cf_kgd_beholdning_start_hkg").SetAsFloat(12);
    EXPECT_EQ(D().FieldByName("f_kgd_beholdning_start_fe").AsInteger(), 1000);
    D().FieldByName("cf_kgd_beholdning_slut_ae").SetAsInteger(750);
    EXPECT_EQ(D().FieldByName("f_kgd_beholdning_slut_fe").AsInteger(), 750);
    EXPECT_DOUBLE_EQ(F("cf_kgd_beholdning_slut_kg"), 900);
    // Clearing the start in hkg clears it in FE and every other unit.
    D().FieldByName("cf_kgd_beholdning_start_hkg").Clear();
    EXPECT_TRUE(D().FieldByName("f_kgd_beholdning_start_fe").IsNull());
    EXPECT_TRUE(D().FieldByName("cf_kgd_beholdning_start_ae").IsNull());
    EXPECT_TRUE(D().FieldByName("cf_kgd_beholdning_start_ton").IsNull());
    // A new dry matter per FE keeps the FE and sets the level of the line's values.
    D().FieldByName("f_kgd_indkoebt_maengde_fe").SetAsInteger(10000);
    D().FieldByName("f_kgd_kg_ts_pr_fe").SetAsFloat(1.0);
    EXPECT_EQ(D().FieldByName("f_kgd_indkoebt_maengde_fe").AsInteger(), 10000);
    EXPECT_DOUBLE_EQ(F("cf_kgd_indkoebt_maengde_kg"), 10000);
    EXPECT_EQ(D().FieldByName("f_kgd_niveau").AsInteger(), 3);
    // At 0.4 kg per FE (0 when rounded) kg typed leave the FE alone.
    D().FieldByName("f_kgd_kg_ts_pr_fe").SetAsFloat(0.4);
    D().FieldByName("cf_kgd_indkoebt_maengde_kg").SetAsFloat(123);
    EXPECT_EQ(D().FieldByName("f_kgd_indkoebt_maengde_fe").AsInteger(), 10000);
    // Posting recalculates the weight from the stored FE, so the 123 typed above gives way to
    // 10000 * 0.4 = 4000.
    D().Post();
    EXPECT_DOUBLE_EQ(F("cf_kgd_indkoebt_maengde_kg"), 4000);
}

TEST_F(FeedAreasRoughageBought, PercentOfDryMatterAndGramsFollowEachOther) {
    Open();
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    // The copied norm keeps its own level 1 even though the handlers fired by the copy set 3;
    // typing a percentage below does move it to 3.
    EXPECT_EQ(D().FieldByName("f_kgd_niveau").AsInteger(), 1);
    D().FieldByName("cf_kgd_pct_p_ts").SetAsFloat(0.4);
    EXPECT_DOUBLE_EQ(F("f_kgd_gr_p_pr_kg_ts"), 4);
    EXPECT_EQ(D().FieldByName("f_kgd_niveau").AsInteger(), 3);
    D().FieldByName("f_kgd_protein_gr_pr_kg_ts").SetAsFloat(160);
    EXPECT_DOUBLE_EQ(F("cf_kgd_pct_n_ts"), 16);
    D().Cancel();
}

TEST_F(FeedAreasRoughageBought, AFeedWithoutDryMatterPerFeedUnitUndoesTheLine) {
    Open();
    D().Append();
    // The barley norm has no dry matter per FE, so choosing it cancels the new line at once and
    // leaves one message.
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Barley);
    EXPECT_EQ(D().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(D().IsEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "fejl: Det valgt fodermiddel kan ikke registreres i dette skærmbillede. Linien slettes.");
    D().Append();
    // Feed -1 is the one typed by hand: it is accepted without a norm value for dry matter per FE,
    // but its name becomes required until a listed feed is chosen.
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(-1);
    EXPECT_TRUE(D().FieldByName("f_kgd_ukendt_foderblanding").Required);
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    EXPECT_FALSE(D().FieldByName("f_kgd_ukendt_foderblanding").Required);
    D().Cancel();
}

TEST_F(FeedAreasRoughageBought, EndStocksInFeedUnitsStartTheNextPeriod) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Open();
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    D().FieldByName("f_kgd_beholdning_slut_fe").SetAsInteger(4000);
    D().Post();
    D().Append();
    D().FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    D().FieldByName("f_kgd_indkoebt_maengde_fe").SetAsInteger(10);
    // An end stock of 0 makes no line in the next period, hence the single record expected there.
    D().FieldByName("f_kgd_beholdning_slut_fe").SetAsInteger(0);
    D().Post();
    Close();
    UsePeriod(period2);
    roughageBought->HentBeholdninger(period2, period1);
    Open();
    ASSERT_EQ(D().RecordCount(), 1);
    EXPECT_EQ(D().FieldByName("f_kgd_beholdning_start_fe").AsInteger(), 4000);
    EXPECT_DOUBLE_EQ(F("f_kgd_kg_ts_pr_fe"), 1.2);
    EXPECT_DOUBLE_EQ(F("f_kgd_protein_gr_pr_kg_ts"), 150);
    // 4000 FE * 1.2 * 150 / 1000 = 720 kg protein, and 720 / 6.25 = 115.2 kg N.
    EXPECT_EQ(Kons("f_kgk_beholdn_start_kg_n", period2).AsInt(), 115); // 720 kg protein
    Close();
}

} // namespace
} // namespace kv
