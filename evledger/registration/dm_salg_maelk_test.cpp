/*
 * Checks the nutrient totals of milk and eggs sold, from posting a line to the row stored in the
 * totals table. The fixture writes two milk and two egg norms and builds both areas on the same
 * norm module; the tests post, edit and delete lines through the datasets and read the results
 * with SQL. Side by side they show where the areas differ: milk keeps a nutrient without a norm
 * value empty and loses its totals row with the last line, while eggs read 0 in both cases.
 */
#include "evledger/registration/dm_salg_maelk.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

constexpr int Cow = 100000001;
constexpr int NoTrace = 100000002;
// The egg ids may equal the milk ids because the norms lie in separate tables.
constexpr int Hens = 100000001;
constexpr int Ducks = 100000002;

class MilkAndEggs : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_maelk", "mlk", Cow,
                {{"f_mlk_art", Variant::Text("Komælk")},
                 {"f_mlk_p_pct", Variant::Float(0.095)},
                 {"f_mlk_k_pct", Variant::Float(0.15)},
                 {"f_mlk_mg_pct", Variant::Float(0.012)},
                 {"f_mlk_s_pct", Variant::Float(0.03)},
                 {"f_mlk_cu_pct", Variant::Float(0.00001)},
                 {"f_mlk_zn_pct", Variant::Float(0.0004)}});
        // Only phosphorus is given, so the other percentages are empty in the norm, which is what
        // the test of empty totals needs.
        AddNorm("tbl_norm_maelk", "mlk", NoTrace,
                {{"f_mlk_art", Variant::Text("Gedemælk")}, {"f_mlk_p_pct", Variant::Float(0.1)}});
        AddNorm("tbl_norm_aeg", "aeg", Hens,
                {{"f_aeg_art", Variant::Text("Hønseæg")}, {"f_aeg_n_pct", Variant::Float(1.84)}});
        AddNorm("tbl_norm_aeg", "aeg", Ducks,
                {{"f_aeg_art", Variant::Text("Andeæg")}, {"f_aeg_n_pct", Variant::Float(1.7)}});
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        milk = std::make_unique<TdmSalgMaelk>(dbEvEjendom, session, norms->dmNormerHusdyr);
        eggs = std::make_unique<TdmSalgAeg>(dbEvEjendom, session, norms->dmNormerHusdyr);
    }
    // Takes variants, so that a test can also pass an empty value. The kind is set before the
    // figures, and its change handler copies the level and percentages to the line.
    void MilkLine(Variant kind, Variant kg, Variant protein) {
        TClientDataSet& d = milk->cdsSalgMaelkDetail;
        d.Append();
        d.FieldByName("f_smd_mlk_id").SetValue(kind);
        d.FieldByName("f_smd_solgt_mgd_kg").SetValue(kg);
        d.FieldByName("f_smd_protein_pct").SetValue(protein);
        d.Post();
    }
    void EggLine(int kind, int kg) {
        TClientDataSet& d = eggs->cdsSalgAegDetail;
        d.Append();
        d.FieldByName("f_sed_aeg_id").SetAsInteger(kind);
        d.FieldByName("f_sed_solgt_mgd_kg").SetAsInteger(kg);
        d.Post();
    }
    // Has no period filter, so it relies on the table holding the totals of a single period.
    Variant Milk(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_salg_maelk_kons");
    }
    Variant Eggs(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_salg_aeg_kons");
    }
    // Declared first so that it is destroyed last: the milk area keeps a reference to its animal
    // norms.
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmSalgMaelk> milk;
    std::unique_ptr<TdmSalgAeg> eggs;
};

TEST_F(MilkAndEggs, MilkNitrogenIsProteinOver638RoundedHalvesToEven) {
    milk->cdsSalgMaelkDetail.Open();
    milk->cdsSalgMaelkKons.Open();
    // 3.4 % of 100000 kg is 3400 kg protein, and 3400 / 6.38 is 532.9, so 533. Copper comes to
    // 0.01 kg and rounds to 0.
    MilkLine(Variant::Int(Cow), Variant::Int(100000), Variant::Float(3.4));
    EXPECT_EQ(Milk("f_smk_kg_n").AsInt(), 533);
    EXPECT_EQ(Milk("f_smk_kg_p").AsInt(), 95);
    EXPECT_EQ(Milk("f_smk_kg_k").AsInt(), 150);
    EXPECT_EQ(Milk("f_smk_kg_cu").AsInt(), 0);
    EXPECT_EQ(milk->cdsSalgMaelkDetail.FieldByName("f_smd_niveau").AsInteger(), 1);
    EXPECT_EQ(milk->cdsSalgMaelkDetail.FieldByName("lf_smd_art").AsString(), "Komælk");
    TClientDataSet& d = milk->cdsSalgMaelkDetail;
    d.First();
    d.Edit();
    // Chosen to hit a half exactly: 1 % of 339735 is 3397.35, and divided by 6.38 that is 532.5.
    // Rounding halves up would give 533.
    d.FieldByName("f_smd_solgt_mgd_kg").SetAsInteger(339735);
    d.FieldByName("f_smd_protein_pct").SetAsFloat(1);
    d.Post();
    EXPECT_EQ(Milk("f_smk_kg_n").AsInt(), 532);
    // Recomputing after the edit updates the period's row and adds no second one.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_maelk_kons").AsInt(), 1);
}

TEST_F(MilkAndEggs, EmptyNormPercentagesStayEmptyAndTheLastLineTakesTheTotalsWithIt) {
    milk->cdsSalgMaelkDetail.Open();
    milk->cdsSalgMaelkKons.Open();
    MilkLine(Variant::Int(NoTrace), Variant::Int(1000), Variant::Float(3.0));
    EXPECT_EQ(Milk("f_smk_kg_p").AsInt(), 1);
    EXPECT_TRUE(Milk("f_smk_kg_cu").IsNull());
    EXPECT_TRUE(Milk("f_smk_kg_zn").IsNull());
    // Counting the row shows that the NULL is stored in it and does not merely come from a query
    // that found no row.
    EXPECT_EQ(
        Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_maelk_kons WHERE f_smk_kg_cu IS NULL").AsInt(), 1);
    milk->cdsSalgMaelkDetail.First();
    milk->cdsSalgMaelkDetail.Delete();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_maelk_kons").AsInt(), 0);
    EXPECT_TRUE(milk->cdsSalgMaelkKons.IsEmpty());
}

TEST_F(MilkAndEggs, AMilkLineWithoutKindIsRefusedWithTheKindsMessage) {
    milk->cdsSalgMaelkDetail.Open();
    TClientDataSet& d = milk->cdsSalgMaelkDetail;
    d.Append();
    d.FieldByName("f_smd_solgt_mgd_kg").SetAsInteger(100);
    d.FieldByName("f_smd_protein_pct").SetAsFloat(3.4);
    try {
        d.Post();
        FAIL() << "posted without a kind";
    } catch (const EDatabaseError& e) {
        // The error names the field by its DisplayLabel; the Danish text is checked separately on
        // the field itself.
        EXPECT_NE(std::string(e.what()).find("'Art ID'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.FieldByName("f_smd_mlk_id").ConstraintErrorMessage, "Der er ikke valgt art");
    // The grid sends the cursor to the visible look-up of the hidden key.
    EXPECT_EQ(d.FieldByName("lf_smd_art").KeyFields, "f_smd_mlk_id");
    EXPECT_TRUE(d.FieldByName("lf_smd_art").Visible);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_maelk_detail").AsInt(), 0);
    // The refused line is still being edited after the failed Post and has to be dropped.
    d.Cancel();
}

TEST_F(MilkAndEggs, EggNutrientsAreSummedBeforeRoundingAndADeletedLineRecomputesAtOnce) {
    eggs->cdsSalgAegDetail.Open();
    eggs->cdsSalgAegKons.Open();
    EggLine(Hens, 1000);
    // 1.84 % of 1000 kg is 18.4, so 18. The norm has no phosphorus value, and here that gives 0
    // where milk would stay empty.
    EXPECT_EQ(Eggs("f_sek_kg_n").AsInt(), 18);
    EXPECT_EQ(Eggs("f_sek_kg_p").AsInt(), 0);
    eggs->cdsSalgAegDetail.First();
    eggs->cdsSalgAegDetail.Delete();
    EXPECT_EQ(Eggs("f_sek_kg_n").AsInt(), 0);
    // Three lines of 1.7 kg sum to 5.1, so 5; rounded line by line they would give 2 each, so 6.
    for (int i = 0; i < 3; ++i) {
        EggLine(Ducks, 100);
    }
    EXPECT_EQ(Eggs("f_sek_kg_n").AsInt(), 5);
    EXPECT_EQ(eggs->cdsSalgAegDetail.FieldByName("lf_sed_art").AsString(), "Andeæg");
    // With the totals closed a line is stored and the totals are left alone.
    eggs->cdsSalgAegKons.Close();
    EggLine(Hens, 1000);
    // A recomputation would have made 5.1 + 18.4 = 23.5 and stored 24, so the 5 shows that none
    // took place.
    EXPECT_EQ(Eggs("f_sek_kg_n").AsInt(), 5);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_aeg_detail").AsInt(), 4);
    // Removes the lines and the totals of the period, even though the totals dataset is closed at
    // this point.
    eggs->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_aeg_detail").AsInt(), 0);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_aeg_kons").AsInt(), 0);
}

} // namespace
} // namespace kv
