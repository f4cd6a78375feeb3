/*
 * Drives the crop area as a user would, by setting fields on a detail line, and then reads the
 * stored totals back from the database. The cases cover nutrients from sold and held crops,
 * contents typed per product, and end stocks carried to the next period. They share the wheat
 * norm, whose 85 percent dry matter and 110 g protein per kg dry matter give the expected numbers.
 * The datasets must be open before a line is added, and are closed before the period is changed.
 */
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"

#include <gtest/gtest.h>

#include "evledger/registration/product_fixture_test_support.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class ProductAreasCrops : public ProductAreas {
protected:
    TClientDataSet& D() { return crops->cdsSalgBeholdningAfgroederDetail; }
    void Open() {
        D().Open();
        crops->cdsSalgBeholdningAfgroederSum.Open();
        crops->cdsSalgBeholdningAfgroederKons.Open();
    }
    // Closes in the reverse order of Open, the totals first and the lines they are summed from
    // last.
    void Close() {
        crops->cdsSalgBeholdningAfgroederKons.Close();
        crops->cdsSalgBeholdningAfgroederSum.Close();
        D().Close();
    }
    Variant Kons(const std::string& column, int period = 0) {
        return KonsOf("tbl_salg_beh_afgroede_kons", column, period);
    }
    double F(const std::string& f) { return D().FieldByName(f).AsFloat(); }
};

TEST_F(ProductAreasCrops, CropsSoldAndHeldGiveTheirNutrientsFromProteinAndDryMatter) {
    Open();
    D().Append();
    D().FieldByName("f_sad_afp_id").SetAsInteger(Wheat);
    D().FieldByName("f_sad_solgt_mgd_kg").SetAsInteger(100000);
    // Typed in the hkg twin, but the number is still kg: 20000 stands for 200,00 hkg.
    D().FieldByName("cf_sad_beholdn_start_hkg").SetAsInteger(20000);
    D().Post();
    EXPECT_EQ(D().FieldByName("lf_sad_afgroede").AsString(), "Hvede, kerne");
    // 85*110/1000.
    EXPECT_NEAR(F("f_sad_pct_protein_af_vare"), 9.35, 1e-9);
    EXPECT_EQ(D().FieldByName("f_sad_niveau").AsInteger(), 1);
    // 100000 kg holds 9350 kg protein, and 9350/6.25 = 1496.
    EXPECT_EQ(Kons("f_sak_solgt_mgd_kg_n").AsInt(), 1496);
    EXPECT_EQ(Kons("f_sak_solgt_mgd_kg_p").AsInt(), 298); // 297.5
    // 20000 kg holds 1870 kg protein, and 1870/6.25 = 299.2.
    EXPECT_EQ(Kons("f_sak_beholdn_start_kg_n").AsInt(), 299);
    EXPECT_EQ(Kons("f_sak_beholdn_start_kg_p").AsInt(), 60); // 59.5
    EXPECT_EQ(Kons("f_sak_beholdn_slut_kg_n").AsInt(), 0);
    // No end stock was entered, so the twin is empty although the total above is 0.
    EXPECT_TRUE(D().FieldByName("cf_sad_beholdn_slut_hkg").IsNull());
    TClientDataSet& s = crops->cdsSalgBeholdningAfgroederSum;
    s.Append();
    s.FieldByName("f_sas_var_id").SetAsInteger(Grain);
    s.FieldByName("f_sas_kg_n").SetAsInteger(40);
    s.Post();
    // The 40 kg from the sum line join the sold nitrogen, 1496 + 40. The start stock below must
    // not move.
    EXPECT_EQ(Kons("f_sak_solgt_mgd_kg_n").AsInt(), 1536);
    EXPECT_EQ(Kons("f_sak_beholdn_start_kg_n").AsInt(), 299);
}

TEST_F(ProductAreasCrops, CropContentsTypedPerProductArePerKgDryMatterAgain) {
    Open();
    D().Append();
    D().FieldByName("f_sad_afp_id").SetAsInteger(Wheat);
    D().FieldByName("f_sad_toerstof_pct").SetAsFloat(80);
    D().FieldByName("f_sad_pct_protein_af_vare").SetAsFloat(10);
    // 10/80*1000. Typing it also moves the level from the norm's 1 to 3.
    EXPECT_DOUBLE_EQ(F("f_sad_gr_protein_pr_kg_ts"), 125);
    EXPECT_EQ(D().FieldByName("f_sad_niveau").AsInteger(), 3);
    D().FieldByName("cf_sad_gr_p_pr_kg_vare").SetAsFloat(2.8);
    EXPECT_NEAR(F("f_sad_gr_p_pr_kg_ts"), 3.5, 1e-12);
    // Without dry matter a percentage cannot be turned into a content, so 0 is expected rather
    // than infinity.
    D().FieldByName("f_sad_toerstof_pct").SetAsFloat(0);
    D().FieldByName("f_sad_pct_protein_af_vare").SetAsFloat(10);
    EXPECT_DOUBLE_EQ(F("f_sad_gr_protein_pr_kg_ts"), 0);
    D().Cancel();
}

TEST_F(ProductAreasCrops, CropEndStocksStartTheNextPeriod) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Open();
    D().Append();
    D().FieldByName("f_sad_afp_id").SetAsInteger(Wheat);
    D().FieldByName("f_sad_beholdn_slut_kg").SetAsInteger(4000);
    D().Post();
    Close();
    UsePeriod(period2);
    crops->HentBeholdninger(period2, period1);
    Open();
    ASSERT_EQ(D().RecordCount(), 1);
    EXPECT_EQ(D().FieldByName("f_sad_beholdn_start_kg").AsInteger(), 4000);
    EXPECT_DOUBLE_EQ(F("f_sad_toerstof_pct"), 85);
    // 4000*0.85*0.110 is 374, and 374/6.25 = 59.84.
    EXPECT_EQ(Kons("f_sak_beholdn_start_kg_n", period2).AsInt(), 60); // 374 kg protein
    Close();
    Exec(dbEvEjendom,
         "UPDATE tbl_salg_beh_afgroede_detail SET f_sad_beholdn_slut_kg = 0 WHERE f_sad_per_id = :p1",
         {Variant::Int(period1)});
    // Fetching again after the earlier end stock became 0 empties the start stock, but the line
    // and its crop remain.
    crops->HentBeholdninger(period2, period1);
    EXPECT_TRUE(Scalar(dbEvEjendom,
                       "SELECT f_sad_beholdn_start_kg FROM tbl_salg_beh_afgroede_detail WHERE "
                       "f_sad_per_id = :p1",
                       {Variant::Int(period2)})
                    .IsNull());
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT f_sad_afp_id FROM tbl_salg_beh_afgroede_detail WHERE f_sad_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              Wheat);
}

} // namespace
} // namespace kv
