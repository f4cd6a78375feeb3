/*
 * Exercises the roughage area the way a user edits it: a line is appended to Detail, its quantity
 * or contents are changed, and the totals are read back through Kons after the post. The fixture
 * adds helpers that open, fill and close the three datasets together. The cases cover conversion
 * between units, a feed refused when it is chosen, and an end stock carried into a following
 * period. The expected figures rest on silage with 1.2 kg dry matter per FE and, per kg dry
 * matter, 150 g protein and 3 g phosphorus.
 */
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"

#include <gtest/gtest.h>

#include "evledger/registration/product_fixture_test_support.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class ProductAreasRoughage : public ProductAreas {
protected:
    TClientDataSet& D() { return roughage->cdsSalgBeholdningGrovfoderDetail; }
    void Open() {
        D().Open();
        roughage->cdsSalgBeholdningGrovfoderSum.Open();
        roughage->cdsSalgBeholdningGrovfoderKons.Open();
    }
    void Close() {
        roughage->cdsSalgBeholdningGrovfoderKons.Close();
        roughage->cdsSalgBeholdningGrovfoderSum.Close();
        D().Close();
    }
    Variant Kons(const std::string& column, int period = 0) {
        return KonsOf("tbl_salg_beh_grovfoder_kons", column, period);
    }
    double F(const std::string& f) { return D().FieldByName(f).AsFloat(); }
    void Sold(int fe) {
        D().Append();
        D().FieldByName("f_sgd_fdm_id").SetAsInteger(Silage);
        D().FieldByName("f_sgd_solgt_maengde_fe").SetAsInteger(fe);
        D().Post();
    }
};

TEST_F(ProductAreasRoughage, FeedUnitsSoldGiveKgInEveryUnitAndTheNutrientsSold) {
    Open();
    Sold(10000);
    EXPECT_DOUBLE_EQ(F("cf_sgd_solgt_maengde_kg"), 12000);
    EXPECT_DOUBLE_EQ(F("cf_sgd_solgt_maengde_hkg"), 120);
    EXPECT_DOUBLE_EQ(F("cf_sgd_solgt_maengde_ton"), 12);
    EXPECT_EQ(D().FieldByName("cf_sgd_solgt_maengde_ae").AsInteger(), 10000); // shown "100,00"
    EXPECT_DOUBLE_EQ(F("cf_sgd_pct_n_ts"), 15);
    EXPECT_DOUBLE_EQ(F("cf_sgd_pct_p_ts"), 0.3);
    // 12000 kg dry matter with 150 g protein per kg holds 1800 kg protein, and 1800 / 6.25 = 288
    // kg N. Phosphorus is 12000 x 3 g = 36 kg.
    EXPECT_EQ(Kons("f_sgk_solgt_mgd_kg_n").AsInt(), 288);
    EXPECT_EQ(Kons("f_sgk_solgt_mgd_kg_p").AsInt(), 36);
    TClientDataSet& s = roughage->cdsSalgBeholdningGrovfoderSum;
    s.Append();
    s.FieldByName("f_sgs_var_id").SetAsInteger(Hay);
    s.FieldByName("f_sgs_kg_n").SetAsInteger(50);
    s.Post();
    EXPECT_EQ(Kons("f_sgk_solgt_mgd_kg_n").AsInt(), 338);
    EXPECT_EQ(norms->dmNormerAndet.cdsNormVaretype.RecordCount(), 1);

    D().First();
    D().Edit();
    // Writing a calculated unit works back to the stored FE: 6000 / 1.2 = 5000. FE is a whole
    // number, so the next value has to be rounded.
    D().FieldByName("cf_sgd_solgt_maengde_kg").SetAsFloat(6000);
    EXPECT_EQ(D().FieldByName("f_sgd_solgt_maengde_fe").AsInteger(), 5000);
    D().FieldByName("cf_sgd_solgt_maengde_kg").SetAsFloat(6001);
    EXPECT_EQ(D().FieldByName("f_sgd_solgt_maengde_fe").AsInteger(), 5001); // 5000.8
    // A percentage of dry matter is stored as g per kg, ten times the figure typed.
    D().FieldByName("cf_sgd_pct_p_ts").SetAsFloat(20);
    EXPECT_DOUBLE_EQ(F("f_sgd_gr_p_pr_kg_ts"), 200);
    D().FieldByName("cf_sgd_pct_p_ts").SetAsFloat(0.3);
    EXPECT_DOUBLE_EQ(F("f_sgd_gr_p_pr_kg_ts"), 3);
    D().FieldByName("f_sgd_solgt_maengde_fe").SetAsInteger(10000);
    D().FieldByName("f_sgd_niveau").SetAsInteger(1);
    // New dry matter per FE keeps the FE and recalculates the kg; it also moves the level from 1
    // to 3.
    D().FieldByName("f_sgd_kg_ts_pr_fe").SetAsFloat(1.0);
    EXPECT_DOUBLE_EQ(F("cf_sgd_solgt_maengde_kg"), 10000);
    EXPECT_EQ(D().FieldByName("f_sgd_solgt_maengde_fe").AsInteger(), 10000);
    EXPECT_EQ(D().FieldByName("f_sgd_niveau").AsInteger(), 3);
    D().Post();
    EXPECT_EQ(Kons("f_sgk_solgt_mgd_kg_n").AsInt(), 290); // 1500 kg protein = 240 N, + 50
}

TEST_F(ProductAreasRoughage, AFeedWithoutDryMatterPerFeedUnitLeavesNoLine) {
    Open();
    D().Append();
    // The refusal comes on the choice itself, before any post, so the appended line is already
    // gone here.
    D().FieldByName("f_sgd_fdm_id").SetAsInteger(Barley);
    EXPECT_EQ(D().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(D().IsEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "fejl: Det valgt fodermiddel kan ikke registreres i dette skærmbillede. Linien slettes.");
}

TEST_F(ProductAreasRoughage, AnEndStockInFeedUnitsStartsTheNextPeriod) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Open();
    D().Append();
    D().FieldByName("f_sgd_fdm_id").SetAsInteger(Silage);
    D().FieldByName("f_sgd_slut_beholdn_fe").SetAsInteger(4000);
    D().Post();
    Sold(100);
    Close();
    UsePeriod(period2);
    roughage->HentBeholdninger(period2, period1);
    Open();
    ASSERT_EQ(D().RecordCount(), 1); // a line without end stock adds none
    EXPECT_EQ(D().FieldByName("f_sgd_start_beholdn_fe").AsInteger(), 4000);
    EXPECT_DOUBLE_EQ(F("f_sgd_kg_ts_pr_fe"), 1.2);
    EXPECT_DOUBLE_EQ(F("f_sgd_gr_protein_pr_kg_ts"), 150);
    // 4000 FE x 1.2 = 4800 kg dry matter, which holds 720 kg protein; 720 / 6.25 = 115.2, kept as
    // 115.
    EXPECT_EQ(Kons("f_sgk_start_beholdn_kg_n", period2).AsInt(), 115); // 720 kg protein
    Close();
}

} // namespace
} // namespace kv
