#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

constexpr int CloverSeed = 100000001; // type 66
constexpr int FieldPea = 100000002;   // type 273
constexpr int BarleyPea = 100000003;  // type 285
constexpr int CloverGrass = 100000004; // type 286
constexpr int Jb7 = 100000001;
constexpr int Jb13 = 100000002;

class FieldInputs : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        auto crop = [&](int id, const char* name, int type, std::vector<std::pair<std::string, Variant>> more) {
            more.push_back({"f_kva_afgroede", Variant::Text(name)});
            more.push_back({"f_kva_tek_afgroedetype_id", Variant::Int(type)});
            AddNorm("tbl_norm_kvaelstoffiks_afgr", "kva", id, more);
        };
        crop(CloverSeed, "Hvidkløver til frø", 66, {{"f_kva_kg_n_fikseret", Variant::Int(100)}});
        crop(FieldPea, "Markært", 273,
             {{"f_kva_toerstofprocent", Variant::Float(85)}, {"f_kva_n_indhold_pct_af_ts", Variant::Float(4)},
              {"f_kva_n_faktor", Variant::Float(1)}, {"f_kva_fikseret_andel_pct", Variant::Int(70)},
              {"f_kva_fikseret_andel_pct_2", Variant::Int(80)}});
        crop(BarleyPea, "Byg, ærtehelsæd", 285, {});
        crop(CloverGrass, "Kløvergræs", 286, {{"f_kva_fikseret_andel_pct", Variant::Int(75)}});
        Exec(dbEvNormer, "INSERT INTO tbl_norm_kvaelstoffiks_afgr_type (f_kvat_id, f_kvat_navn, f_kvat_k1, "
                         "f_kvat_k2, f_kvat_k3) VALUES (286, 'Kløvergræs', 0.02742, 0.0001, 0.0000001111)");
        AddNorm("tbl_norm_jordtype", "jrd", Jb7, {{"f_jrd_jb_nr", Variant::Int(7)}});
        AddNorm("tbl_norm_jordtype", "jrd", Jb13, {{"f_jrd_jb_nr", Variant::Int(13)}});
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        fix = std::make_unique<TdmKoebKvaelstoffiksering>(dbEvEjendom, session, norms->dmNormerAfgroeder);
        fix->cds_koeb_kvaelstoffiksering_detail.Open();
        fix->cds_koeb_kvaelstoffiksering_kons.Open();
    }
    TClientDataSet& d() { return fix->cds_koeb_kvaelstoffiksering_detail; }
    void Line(int crop, const std::vector<std::pair<std::string, Variant>>& values) {
        d().Append();
        d().FieldByName("f_kvd_kva_id").SetAsInteger(crop);
        for (const auto& [name, value] : values) {
            d().FieldByName(name).SetValue(value);
        }
    }
    int64_t Total() {
        return Scalar(dbEvEjendom, "SELECT f_kvk_kg_n_fikseret FROM tbl_kvaelsstoffiksering_kons").AsInt();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmKoebKvaelstoffiksering> fix;
};

TEST_F(FieldInputs, EachCropTypeFixesNitrogenByItsOwnRule) {
    Line(CloverSeed, {{"f_kvd_antal_ha", Variant::Float(2.5)}});
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 250);
    d().Post();
    EXPECT_EQ(Total(), 250);
    Line(BarleyPea, {{"f_kvd_antal_ha", Variant::Float(5)},
                     {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(4000)},
                     {"f_kvd_udsaed_kg_pr_ha", Variant::Float(60)}});
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 380);
    d().Post();
    EXPECT_EQ(Total(), 630);
    Line(CloverGrass, {{"f_kvd_antal_ha", Variant::Float(10)},
                       {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(6000)},
                       {"f_kvd_n_goedskning_kg_n_pr_ha", Variant::Int(100)},
                       {"f_kvd_n_goedsk_kg_n_pr_ha_husd", Variant::Int(50)}});
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 895);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret_pr_ha").AsInteger(), 90);
    EXPECT_EQ(d().FieldByName("f_kvd_fikseret_andet_pct").AsInteger(), 75);
    d().Post();
    EXPECT_EQ(Total(), 1525);
    // The soil type's JB number chooses the share: JB 5-12 has its own, JB 13 none.
    Line(FieldPea, {{"f_kvd_antal_ha", Variant::Float(2)},
                    {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(3000)},
                    {"f_kvd_jordtype_id", Variant::Int(Jb7)}});
    EXPECT_EQ(fix->FixedShareForSoil(Variant::Int(FieldPea), Variant::Int(7)), 80);
    EXPECT_EQ(fix->FixedShareForSoil(Variant::Int(FieldPea), Variant::Int(3)), 70);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 163); // 3000 × 2 × 0.85 × 0.04 × 0.8
    d().FieldByName("f_kvd_jordtype_id").SetAsInteger(Jb13);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 0);
    d().Post();
    EXPECT_EQ(Total(), 1525);
}

TEST_F(FieldInputs, ANewCropClearsTheInputsButKeepsSoilAndManureAndTheTypeSaysWhatIsNeeded) {
    Line(CloverGrass, {{"f_kvd_antal_ha", Variant::Float(10)},
                       {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(6000)},
                       {"f_kvd_n_goedskning_kg_n_pr_ha", Variant::Int(100)},
                       {"f_kvd_n_goedsk_kg_n_pr_ha_husd", Variant::Int(50)},
                       {"f_kvd_jordtype_id", Variant::Int(Jb7)}});
    d().FieldByName("f_kvd_fikseret_andet_pct").SetAsInteger(60);
    EXPECT_EQ(d().FieldByName("f_kvd_niveau").AsInteger(), 3);
    fix->actBasisVaerdi();
    EXPECT_EQ(d().FieldByName("f_kvd_fikseret_andet_pct").AsInteger(), 75);
    EXPECT_EQ(d().FieldByName("f_kvd_niveau").AsInteger(), 1);
    d().FieldByName("f_kvd_kva_id").SetAsInteger(CloverSeed);
    for (const char* f : {"f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha", "f_kvd_n_goedskning_kg_n_pr_ha",
                          "f_kvd_kg_n_fikseret"}) {
        EXPECT_TRUE(d().FieldByName(f).IsNull()) << f;
    }
    EXPECT_EQ(d().FieldByName("f_kvd_n_goedsk_kg_n_pr_ha_husd").AsInteger(), 50);
    EXPECT_EQ(d().FieldByName("f_kvd_jordtype_id").AsInteger(), Jb7);
    // Type 66 needs its area and locks the yield.
    EXPECT_TRUE(d().FieldByName("f_kvd_antal_ha").Required);
    EXPECT_FALSE(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").Required);
    EXPECT_GE(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").Tag, 1000000);
    EXPECT_LT(d().FieldByName("f_kvd_antal_ha").Tag, 1000000);
    EXPECT_THROW(d().Post(), EDatabaseError);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_kvaelstoffiksering_detail").AsInt(), 0);
    d().FieldByName("f_kvd_antal_ha").SetAsFloat(1);
    d().Post();
    EXPECT_EQ(Total(), 100);
    // A line without crop is refused; the last line deleted leaves 0.
    d().Append();
    EXPECT_THROW(d().Post(), EDatabaseError);
    d().Cancel();
    d().First();
    d().Delete();
    EXPECT_EQ(Total(), 0);
    fix->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_kvaelsstoffiksering_kons").AsInt(), 0);
}

TEST_F(FieldInputs, TheYieldTwinsHoldTheYieldItself) {
    Line(BarleyPea, {{"f_kvd_antal_ha", Variant::Float(5)}, {"f_kvd_udsaed_kg_pr_ha", Variant::Float(60)}});
    d().FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_1000").SetAsInteger(4000);
    EXPECT_EQ(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").AsInteger(), 4000);
    EXPECT_EQ(d().FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_100").AsInteger(), 4000);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 380);
    d().Post();
    EXPECT_EQ(Total(), 380);
}

} // namespace
} // namespace kv
