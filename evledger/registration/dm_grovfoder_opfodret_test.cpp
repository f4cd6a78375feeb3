/*
 * Checks the roughage-fed area from three sides: a line typed in FE, amounts and contents typed in
 * their other forms, and the copy from the roughage bought. The first two work on open datasets,
 * where each field write runs the handlers that the next expectation relies on, so the order of
 * the writes matters. The copy is run with the area's datasets closed and is judged by the stored
 * rows. Silage, with 1.2 kg DM per FE and 150 g protein per kg DM, is the feed in all three.
 */
#include "evledger/registration/dm_grovfoder_opfodret.h"

#include <gtest/gtest.h>

#include "evledger/registration/feed_fixture_test_support.h"

namespace kv {
namespace {

class FeedAreasRoughageFed : public FeedAreas {
protected:
    TClientDataSet& D() { return roughageFed->cdsGrovfoderOpfodretDetail; }
    TClientDataSet& S() { return roughageFed->cdsGrovfoderOpfodretSum; }
    void Open() { OpenAll(D(), S(), roughageFed->cdsGrovfoderOpfodretKons); }
    Variant Kons(const std::string& column) {
        return KonsOf("tbl_grovfoder_opfodret_kons", "f_gok_per_id", column);
    }
    double F(const std::string& f) { return D().FieldByName(f).AsFloat(); }
};

// 5000 FE × 1.2 = 6000 kg DM. With 150 g protein that is 6000 × 150 / 6250 = 144 kg N, and with 3
// g P it is 18 kg.
TEST_F(FeedAreasRoughageFed, FeedUnitsTimesDryMatterPerFeedUnitGiveTheNutrientsFed) {
    Open();
    D().Append();
    D().FieldByName("f_god_fdm_kode_parti_id").SetAsInteger(Silage);
    EXPECT_DOUBLE_EQ(F("f_god_kg_ts_pr_fe"), 1.2);
    EXPECT_DOUBLE_EQ(F("cf_god_pct_n_ts"), 15);
    D().FieldByName("f_god_opfodret_maengde_fe").SetAsInteger(5000);
    EXPECT_DOUBLE_EQ(F("cf_god_opfodret_maengde_kg"), 6000);
    D().Post();
    EXPECT_EQ(Kons("f_gok_kg_n").AsInt(), 144);
    EXPECT_EQ(Kons("f_gok_kg_p").AsInt(), 18);
    // Typing the amount must not change the level that came with the norm.
    EXPECT_EQ(D().FieldByName("f_god_niveau").AsInteger(), 1);
    // The Sum's Cu and Zn show and store what is typed.
    S().Append();
    S().FieldByName("f_gos_var_id").SetAsInteger(Beets);
    // In the Sum 300 ae is 300 FE, with no factor of 100 as in the Detail.
    S().FieldByName("cf_gos_opfodret_maengde_ae").SetAsInteger(300);
    S().FieldByName("f_gos_kg_cu").SetAsInteger(7);
    S().FieldByName("f_gos_kg_zn").SetAsInteger(12);
    S().Post();
    EXPECT_EQ(S().FieldByName("f_gos_opfodret_maengde_fe").AsInteger(), 300);
    EXPECT_EQ(S().FieldByName("f_gos_kg_cu").AsInteger(), 7);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_gos_kg_zn FROM tbl_grovfoder_opfodret_sum").AsInt(), 12);
    EXPECT_EQ(Kons("f_gok_kg_cu").AsInt(), 7);
    S().Delete();
    EXPECT_EQ(Kons("f_gok_kg_cu").AsInt(), 0);
}

// 12 hkg is 1200 kg, and 1200 / 1.2 = 1000 FE. 7.5 ae is then 750 FE, which makes 750 × 1.2 / 1000
// = 0.9 t.
TEST_F(FeedAreasRoughageFed, AnAmountInHkgOrAeSetsTheFeedUnits) {
    Open();
    D().Append();
    D().FieldByName("f_god_fdm_kode_parti_id").SetAsInteger(Silage);
    D().FieldByName("cf_god_opfodret_maengde_hkg").SetAsFloat(12);
    EXPECT_EQ(D().FieldByName("f_god_opfodret_maengde_fe").AsInteger(), 1000);
    D().FieldByName("cf_god_opfodret_maengde_ae").SetAsFloat(7.5);
    EXPECT_EQ(D().FieldByName("f_god_opfodret_maengde_fe").AsInteger(), 750);
    EXPECT_DOUBLE_EQ(F("cf_god_opfodret_maengde_ton"), 0.9);
    D().FieldByName("cf_god_pct_p_ts").SetAsFloat(0.4);
    EXPECT_DOUBLE_EQ(F("f_god_gr_p_pr_kg_ts"), 4);
    // Typing a percentage has to move the level from the norm's to 3, although only the gram
    // field's handler sets it.
    EXPECT_EQ(D().FieldByName("f_god_niveau").AsInteger(), 3);
    // With no dry matter per FE a weight cannot be converted, so the earlier 750 FE must go and
    // not linger beside the new 500 kg.
    D().FieldByName("f_god_kg_ts_pr_fe").Clear();
    D().FieldByName("cf_god_opfodret_maengde_kg").SetAsFloat(500);
    EXPECT_TRUE(D().FieldByName("f_god_opfodret_maengde_fe").IsNull());
    D().Cancel();
}

TEST_F(FeedAreasRoughageFed, TheCopyTakesBoughtPlusStartMinusEndAndReplaces) {
    TClientDataSet& b = roughageBought->cdsKoebAfGrovfoderDetail;
    b.Open();
    b.Append();
    b.FieldByName("f_kgd_fdm_id").SetAsInteger(Silage);
    b.FieldByName("f_kgd_indkoebt_maengde_fe").SetAsInteger(2000);
    b.FieldByName("f_kgd_beholdning_start_fe").SetAsInteger(500);
    b.FieldByName("f_kgd_beholdning_slut_fe").SetAsInteger(300);
    b.Post();
    b.Close();
    // Two runs show that the copy replaces: the count stays at one and the amount at 2000 + 500 −
    // 300 = 2200.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(roughageFed->KopierFraKoebAfGrovfoder());
        EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_grovfoder_opfodret_detail").AsInt(), 1);
        EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_god_opfodret_maengde_fe FROM tbl_grovfoder_opfodret_detail")
                      .AsInt(),
                  2200);
        // 2200 × 1.2 × 150 / 6250
        EXPECT_EQ(Kons("f_gok_kg_n").AsInt(), 63);
    }
    // The Detail was closed before the copy and must not be left open by it.
    EXPECT_FALSE(D().Active());
}

} // namespace
} // namespace kv
