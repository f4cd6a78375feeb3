// The stable and field balance section on the program's balance engine over fresh databases:
// the balances' worked example end to end, the rows a nutrient has no figure for, and page 1 of
// the nitrogen section as a picture.
#include "evledger/reports/stald_og_mark_engine_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"
#include "evledger/reports/qr_ev_stald_og_markbalance.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/dao/dao_query.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/gui_test_application.h"
#include "platform/report/report_output.h"

namespace kv {
namespace {

using namespace report;
namespace fs = std::filesystem;

class EngineSectionTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        period = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(period);
        norms = std::make_unique<TEvNormModules>(dm().dbEvNormer, session);
        app.Adopt(EvSlot::dmUdskrifterStaldOgMark,
                  std::make_unique<TdmUdskrifterStaldOgMark>(dm().dbEvEjendom, dm().dbEvNormer, session,
                                                             norms->dmNormerHusdyr));
        WorkedExample();
        section = std::make_unique<TqrEvStaldOgMarkbalance>(env());
    }
    void TearDown() override {
        section.reset();
        app.Adopt(EvSlot::dmUdbragtHusdyrgoedning, nullptr);
        app.Adopt(EvSlot::dmUdskrifterStaldOgMark, nullptr);
        norms.reset();
    }
    void Row(const std::string& table, const std::string& periodColumn,
             const std::vector<std::pair<std::string, Variant>>& values) {
        std::string cols = periodColumn, marks = ":p1";
        std::vector<Variant> args{Variant::Int(period)};
        for (const auto& [name, value] : values) {
            cols += ", " + name;
            args.push_back(value);
            marks += ", :p" + std::to_string(args.size());
        }
        Exec("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
    }
    void Norm(const std::string& table, const std::string& tag, int id,
              const std::vector<std::pair<std::string, Variant>>& values) {
        std::string cols = "f_" + tag + "_id, f_" + tag + "_startdato, f_" + tag + "_niv_id",
                    marks = ":p1, :p2, 1";
        TDAOQuery q;
        q.SetDatabase(&dm().dbEvNormer);
        std::vector<Variant> args{Variant::Int(id), Variant::Date(EncodeDate(2000, 1, 1))};
        for (const auto& [name, value] : values) {
            cols += ", " + name;
            args.push_back(value);
            marks += ", :p" + std::to_string(args.size());
        }
        q.SetSQL("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
        for (std::size_t i = 0; i < args.size(); ++i)
            q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
        q.ExecSQL();
    }
    // The balances' worked example (N), with a little copper beside it.
    void WorkedExample() {
        auto i = [](int64_t v) { return Variant::Int(v); };
        Row("tbl_grovfoder_opfodret_kons", "f_gok_per_id", {{"f_gok_kg_n", i(5000)}});
        Row("tbl_foder_opfodret_kons", "f_fok_per_id", {{"f_fok_kg_n", i(15000)}, {"f_fok_kg_cu", i(12)}});
        Row("tbl_koeb_af_dyr_kons", "f_kdk_per_id", {{"f_kdk_kg_n", i(200)}});
        Row("tbl_salg_dyr_kons", "f_sdk_per_id",
            {{"f_sdk_solgt_kg_n", i(1500)}, {"f_sdk_tilvaekst_kg_n", i(400)}});
        Row("tbl_besaetning_kons", "f_bek_per_id",
            {{"f_bek_besaetnforsk_kg_n", i(100)}, {"f_bek_antal_de_ialt", Variant::Float(100)}});
        Row("tbl_salg_maelk_kons", "f_smk_per_id", {{"f_smk_kg_n", i(3000)}});
        for (const auto& [de, type, grass] : {std::tuple{60.0, 1, 0}, {40.0, 2, 50}})
            Row("tbl_besaetning_detail", "f_bed_per_id",
                {{"f_bed_antal_de", Variant::Float(de)},
                 {"f_bed_hsa_id", i(type)},
                 {"f_bed_sta_id", i(1)},
                 {"f_bed_andel_aar_paa_graes_pct", i(grass)},
                 {"f_bed_stald_lagertab_pct_af_n", Variant::Float(25)}});
        Row("tbl_stroelse_kons", "f_stk_per_id", {{"f_stk_kg_n", i(300)}});
        Row("tbl_koeb_organisk_goedning_kons", "f_kok_per_id", {{"f_kok_husdg_kg_n", i(1000)}});
        Row("tbl_salg_beh_org_goedn_kons", "f_sok_per_id",
            {{"f_sok_husdg_start_beh_kg_n", i(500)},
             {"f_sok_husdg_solgt_kg_n", i(2000)},
             {"f_sok_husdg_slut_beh_kg_n", i(600)}});
        Row("tbl_koeb_beh_handelsg_kons", "f_khk_per_id", {{"f_khk_udbragt_mgd_kg_n", i(10000)}});
        Row("tbl_koeb_beh_udsaed_kons", "f_kuk_per_id", {{"f_kuk_udbragt_mgd_kg_n", i(150)}});
        Row("tbl_kvaelsstoffiksering_kons", "f_kvk_per_id", {{"f_kvk_kg_n_fikseret", i(800)}});
        Row("tbl_vanding_kons", "f_vak_per_id",
            {{"f_vak_deposition_n", i(1500)}, {"f_vak_vanding_kg_n", i(20)}});
        Row("tbl_salg_beh_afgroede_kons", "f_sak_per_id",
            {{"f_sak_beholdn_start_kg_n", i(4000)},
             {"f_sak_beholdn_slut_kg_n", i(3000)},
             {"f_sak_solgt_mgd_kg_n", i(6000)}});
        Row("tbl_salg_beh_grovfoder_kons", "f_sgk_per_id",
            {{"f_sgk_start_beholdn_kg_n", i(2000)},
             {"f_sgk_slut_beholdn_kg_n", i(2500)},
             {"f_sgk_solgt_mgd_kg_n", i(500)}});
        Row("tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id", {{"f_kfk_opfodret_kg_n", i(9000)}});
        Row("tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id", {{"f_kgk_opfodret_kg_n", i(1000)}});
        Row("tbl_areal", "f_are_per_id", {{"f_are_dyrket_ha", Variant::Float(100)}});
        Norm("tbl_norm_husdyrart", "hsa", 1,
             {{"f_hsa_husdyrart", Variant::Text("Malkekøer")},
              {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(120)}});
        Norm("tbl_norm_husdyrart", "hsa", 2,
             {{"f_hsa_husdyrart", Variant::Text("Slagtesvin")},
              {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(80)}});
        Norm("tbl_norm_staldsystem", "sta", 1,
             {{"f_sta_staldsystem", Variant::Text("Dybstrøelse")},
              {"f_sta_n_virkning_aar1_pct", i(60)},
              {"f_sta_n_virkning_aar2_pct", i(10)}});
        Norm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 1,
             {{"f_hsasta_hsa_id", i(1)},
              {"f_hsasta_sta_id", i(1)},
              {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(100)}});
        Norm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 2,
             {{"f_hsasta_hsa_id", i(2)},
              {"f_hsasta_sta_id", i(1)},
              {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(60)}});
    }
    PreparedReport Run(int nutrient) {
        section->SelectNode(nutrient);
        return section->Run();
    }

    int period = 0;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TqrEvStaldOgMarkbalance> section;
};

TEST_F(EngineSectionTest, WorkedExamplePrintsPlant68AndCorrected79AndStoresTheRequirement) {
    const PreparedReport r = Run(0);
    EXPECT_EQ(PrintedText(r, "lblAbDyrTotal1"), "15.200");
    EXPECT_EQ(PrintedText(r, "lblReftalPrDe1"), "104");
    EXPECT_EQ(PrintedText(r, "lblReftalStaldPrDe1"), "72");
    EXPECT_EQ(PrintedText(r, "lblHusdyrgoedningAbLager1"), "9.420");
    EXPECT_EQ(PrintedText(r, "lblTilfoertMarkenIalt1"), "23.830");
    EXPECT_EQ(PrintedText(r, "lblStaldPeriode1Start"), "01-01-2003");
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktion1"), "68");
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktionKorrigeret1"), "79");
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktion2"), "");
    // The manure-applied page is open on the period.
    app.Adopt(EvSlot::dmUdbragtHusdyrgoedning,
              std::make_unique<TdmUdbragtHusdyrgoedning>(dm().dbEvEjendom, session, norms->dmNormerHusdyr));
    TClientDataSet& kons =
        app.As<TdmUdbragtHusdyrgoedning>(EvSlot::dmUdbragtHusdyrgoedning)->cdsUdbragtHusdyrgoedningKons;
    kons.Open();
    section->AfterOutput();
    ASSERT_EQ(kons.RecordCount(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 1);
    EXPECT_DOUBLE_EQ(kons.FieldByName("f_uhk_udn_krav_husdyrgdn").AsFloat(), 70);
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT f_uhk_udn_krav_husdyrgdn FROM tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = :p1",
               {Variant::Int(period)})
            .AsFloat(),
        70);
    // The engine's datasets are closed after the run.
    auto* engine = app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    EXPECT_FALSE(engine->cdsStaldMarkUdskrift.Active());
}

TEST_F(EngineSectionTest, CopperHasNoDepositionIrrigationFixationOrStableLossRows) {
    const PreparedReport r = Run(5);
    for (const char* absent :
         {"chbDeposition", "chbMarkvanding", "chbKvaelstoffiksering", "chbStaldogLagertab", "ChildBand5"})
        EXPECT_EQ(PrintedText(r, std::string("lbl") + (absent + 3)), "(absent)") << absent;
    EXPECT_EQ(PrintedText(r, "lblFoderIAlt1"), "12");
    EXPECT_EQ(PrintedText(r, "lblKvaelstofIHusdyrgoedning"), "Kobber i husdyrgødning, kg Cu");
    // The same database gives nitrogen its rows.
    const PreparedReport n = Run(0);
    EXPECT_EQ(PrintedText(n, "lblDeposition1"), "1.500");
    EXPECT_EQ(PrintedText(n, "lblMarkvanding1"), "20");
    EXPECT_EQ(PrintedText(n, "lblStaldogLagertab1"), "3.040");
}

TEST_F(EngineSectionTest, OlderColumnsShowOnlyThePeriodsChosen) {
    const int older = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
    Exec("INSERT INTO tbl_koeb_beh_handelsg_kons (f_khk_per_id, f_khk_udbragt_mgd_kg_n) VALUES (:p1, 4321)",
         {Variant::Int(older)});
    section->PreviousPeriods = 0;
    const PreparedReport alone = Run(0);
    EXPECT_EQ(PrintedText(alone, "lblHandelsGoedning1"), "10.000");
    EXPECT_EQ(PrintedText(alone, "lblHandelsGoedning2"), "");
    EXPECT_EQ(PrintedText(alone, "lblMarkPeriode2Slut"), "");
    section->PreviousPeriods = 1;
    const PreparedReport both = Run(0);
    EXPECT_EQ(PrintedText(both, "lblHandelsGoedning2"), "4.321");
    EXPECT_EQ(PrintedText(both, "lblMarkPeriode2Slut"), "31-12-2002");
    EXPECT_EQ(PrintedText(both, "lblHandelsGoedning3"), "");
}

TEST_F(EngineSectionTest, PageOneOfNitrogenAsAPicture) {
    Row("tbl_reftal_oevrige_ns_detail", "f_rod_per_id",
        {{"f_rod_n_overskud_mark_kg_pr_ha", Variant::Int(90)}});
    env().Job.TotalPages = 1;
    const PreparedReport r = Run(0);
    EXPECT_EQ(PrintedText(r, "lblReftalPrHA1"), "90");
    ASSERT_FALSE(r.pages.empty());
    const GoldenResult result = CompareWithStoredImage(
        RenderPageImage(r, 0, 72), fs::path(KV_EV_REPORTS_GOLDEN) / "stald_og_mark_N_p1.png",
        KV_EV_REPORTS_RENDER);
    EXPECT_TRUE(result.ok) << result.message;
}

} // namespace
} // namespace kv
