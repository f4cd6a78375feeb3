/*
 * Checks the bedding and ammonia-treated straw areas against a database holding a few norm rows.
 * The fixture writes those norms, builds the norm modules and then both areas on top of them. The
 * tests open the datasets, post or delete lines, and compare the totals read back by SQL with
 * fixed figures. Totals are expected to follow straight after Post, Delete or SetAmmoniak, with no
 * separate save. A refused line must leave both the line table and the totals as they were.
 */
#include "evledger/registration/dm_stroeelse.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

// Straw and Bare key rows of tbl_norm_stroelse and Barley a row of tbl_norm_foderhalm, so Straw
// and Barley can share a number without clashing.
constexpr int Straw = 100000001;
constexpr int Bare = 100000002;
constexpr int Barley = 100000001;

class ProductAreasStable : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_stroelse", "str", Straw,
                {{"f_str_stroelse", Variant::Text("Halm")},
                 {"f_str_toerstof_pct", Variant::Float(85)},
                 {"f_str_gr_protein_pr_kg_ts", Variant::Float(50)},
                 {"f_str_mg_cu_pr_kg_ts", Variant::Float(5)}});
        // Has a name but no dry matter or contents, which gives the bedding test a type whose
        // nutrients are missing rather than 0.
        AddNorm("tbl_norm_stroelse", "str", Bare, {{"f_str_stroelse", Variant::Text("Savsmuld")}});
        AddNorm("tbl_norm_foderhalm", "fdh", Barley,
                {{"f_fdh_art", Variant::Text("Byghalm")},
                 {"f_fdh_toerstofprocent", Variant::Float(85)},
                 {"f_fdh_protein1_pct_af_ts", Variant::Float(4)},
                 {"f_fdh_protein2_pct_af_ts", Variant::Float(9)}});
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        bedding = std::make_unique<TdmStroeelse>(dbEvEjendom, session, norms->dmNormerHusdyr);
        ammonia = std::make_unique<TdmAmmoniakTilHalm>(dbEvEjendom, session, norms->dmNormerHusdyr);
    }
    // Reads the stored totals row of period1 by SQL, not the open dataset, so an expectation on it
    // also proves that the figure reached the table. The column name is pasted into the statement,
    // so pass fixed names.
    Variant Bedding(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_stroelse_kons WHERE f_stk_per_id = :p1",
                      {Variant::Int(period1)});
    }
    Variant Loss() {
        return Scalar(dbEvEjendom,
                      "SELECT f_ahk_tab_ammoniak_kg_n FROM tbl_ammoniak_halm_kons WHERE f_akh_per_id = :p1",
                      {Variant::Int(period1)});
    }
    // Posts one barley straw line; the dataset must be open. Post may throw, and the caller then
    // has to Cancel the unfinished line.
    void StrawLine(int kg) {
        TClientDataSet& d = ammonia->cdsTabAmmoniakHalm;
        d.Append();
        d.FieldByName("f_tah_fdh_id").SetAsInteger(Barley);
        d.FieldByName("f_tah_mgd_kg").SetAsInteger(kg);
        d.Post();
    }
    // Declared before the two areas built from its dmNormerHusdyr: members are destroyed in
    // reverse order, so the norms outlive both.
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmStroeelse> bedding;
    std::unique_ptr<TdmAmmoniakTilHalm> ammonia;
};

TEST_F(ProductAreasStable, BeddingBringsItsNutrientsInWholeKg) {
    TClientDataSet& d = bedding->cdsStroeelseDetail;
    d.Open();
    bedding->cdsStroeelseKons.Open();
    d.Append();
    d.FieldByName("f_std_str_id").SetAsInteger(Straw);
    d.FieldByName("f_std_maengde_kg").SetAsInteger(1000);
    d.Post();
    EXPECT_EQ(d.FieldByName("lf_std_stroeelse").AsString(), "Halm");
    // 1000 kg at 85 % dry matter is 850 kg, and 50 g per kg of that makes 42.5 kg of protein.
    EXPECT_DOUBLE_EQ(d.FieldByName("cf_std_indh_n").AsFloat(), 42.5);
    // Nitrogen is 16 % of protein: 42.5 kg gives 6.8 kg, stored as 7. Copper is 850 times 5 mg,
    // about 0.004 kg, stored as 0.
    EXPECT_EQ(Bedding("f_stk_kg_n").AsInt(), 7); // 42,500 g protein
    EXPECT_EQ(Bedding("f_stk_kg_cu").AsInt(), 0);
    // A type without contents adds nothing.
    d.Append();
    d.FieldByName("f_std_str_id").SetAsInteger(Bare);
    d.FieldByName("f_std_maengde_kg").SetAsInteger(5000);
    d.Post();
    EXPECT_EQ(Bedding("f_stk_kg_n").AsInt(), 7);
    // Removes the Bare line just posted, then the straw line, so the totals are computed over no
    // lines at all. They must then be 0 and not null.
    d.Delete();
    d.First();
    d.Delete();
    for (const char* f : {"f_stk_kg_n", "f_stk_kg_p", "f_stk_kg_k", "f_stk_kg_mg", "f_stk_kg_s",
                          "f_stk_kg_cu", "f_stk_zn_kg"}) {
        EXPECT_EQ(Bedding(f).AsInt(), 0) << f;
        EXPECT_FALSE(Bedding(f).IsNull()) << f;
    }
    bedding->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_stroelse_kons").AsInt(), 0);
}

TEST_F(ProductAreasStable, AmmoniaNitrogenLessWhatTheStrawTookUpIsLost) {
    TClientDataSet& d = ammonia->cdsTabAmmoniakHalm;
    d.Open();
    ammonia->cdsAmmoniakHalmKons.Open();
    ammonia->SetAmmoniak(Variant::Int(1000));
    // The nitrogen is 82 % of the ammonia: 1000 kg gives 820, and 1001 kg gives 820.82, which
    // rounds up to 821.
    EXPECT_EQ(ammonia->cdsAmmoniakHalm.FieldByName("f_amh_kg_n").AsInteger(), 820);
    EXPECT_EQ(Loss().AsInt(), 820);
    ammonia->SetAmmoniak(Variant::Int(1001));
    EXPECT_EQ(ammonia->cdsAmmoniakHalm.FieldByName("f_amh_kg_n").AsInteger(), 821);
    ammonia->SetAmmoniak(Variant::Int(1000));
    StrawLine(10000);
    EXPECT_DOUBLE_EQ(d.FieldByName("f_tah_prot_efter_beh_pct_af_ts").AsFloat(), 9);
    // 10000 kg of straw holds 8500 kg dry matter; protein rising from 4 to 9 % adds 425 kg, of
    // which 16 % is 68 kg N, and 820 less 68 is 752.
    EXPECT_EQ(Loss().AsInt(), 752); // 425 kg protein, 68 kg N captured
    d.Edit();
    d.FieldByName("cf_tah_mgd_hkg").SetAsInteger(12345);
    EXPECT_EQ(d.FieldByName("f_tah_mgd_kg").AsInteger(), 12345);
    EXPECT_EQ(d.FieldByName("cf_tah_mgd_ton").AsInteger(), 12345);
    d.Cancel();
    // Protein before above after is refused.
    d.Edit();
    d.FieldByName("f_tah_prot_foer_beh_pct_af_ts").SetAsFloat(9.5);
    try {
        d.Post();
        // FAIL leaves the test at once, so a Post that goes through cannot pass unnoticed.
        FAIL() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Proteinprocenten før behandling skal være mindre end efter efter behandling");
    }
    d.Cancel();
    EXPECT_EQ(d.FieldByName("f_tah_niveau").AsInteger(), 1);
}

TEST_F(ProductAreasStable, StrawCapturingMoreThanTheAmmoniaHeldIsRefusedBeforeAnythingIsStored) {
    TClientDataSet& d = ammonia->cdsTabAmmoniakHalm;
    d.Open();
    ammonia->cdsAmmoniakHalmKons.Open();
    ammonia->SetAmmoniak(Variant::Int(50)); // 41 kg N
    try {
        StrawLine(10000); // 68 kg N captured
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Opfanget mængde ammoniak overstiger anvendt mængde kvælstof i ammoniak");
    }
    d.Cancel();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_tab_ammoniak_halm").AsInt(), 0);
    // The loss still stands at the 82 % of 50 kg set before the refused line.
    EXPECT_EQ(Loss().AsInt(), 41);
    // Without ammonia a line capturing at most half a kg of N still posts.
    ammonia->SetAmmoniak(Variant());
    EXPECT_TRUE(ammonia->cdsAmmoniakHalm.FieldByName("f_amh_kg_n").IsNull());
    EXPECT_EQ(Loss().AsInt(), 0);
    // 73 kg gives 62.05 kg dry matter and 3.1025 kg added protein. The 0.4964 kg N in it rounds to
    // 0, which does not exceed the 0 kg held.
    StrawLine(73); // 3.1 kg protein, 0.4964 kg N
    EXPECT_EQ(Loss().AsInt(), 0);
    EXPECT_THROW(StrawLine(10000), EDatabaseError);
    d.Cancel();
    // The 73 kg line is the one that remains; the second large line was refused like the first.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_tab_ammoniak_halm").AsInt(), 1);
    ammonia->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_ammoniak_halm").AsInt(), 0);
}

} // namespace
} // namespace kv
