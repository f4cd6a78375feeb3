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

// Prints the balance section from the real engine over a test database and reads the results back
// by label name. SetUp adds the year 2003 as current period, registers the engine in the
// application's slot, fills in the worked example and then makes the section. Each test picks a
// nutrient through Run and compares the printed texts; one also follows AfterOutput into the
// database, and one compares a rendered page with a stored picture.
class EngineSectionTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        period = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(period);
        // The norm modules come first because the engine is constructed with their dmNormerHusdyr.
        norms = std::make_unique<TEvNormModules>(dm().dbEvNormer, session);
        app.Adopt(EvSlot::dmUdskrifterStaldOgMark,
                  std::make_unique<TdmUdskrifterStaldOgMark>(dm().dbEvEjendom, dm().dbEvNormer, session,
                                                             norms->dmNormerHusdyr));
        WorkedExample();
        section = std::make_unique<TqrEvStaldOgMarkbalance>(env());
    }
    void TearDown() override {
        // Taken down against the order of SetUp: the section, then the modules in the slots, then
        // the norms both modules were built with. The application object belongs to the base
        // fixture, so without the two Adopt calls the modules would stay in it after the norms are
        // gone.
        section.reset();
        app.Adopt(EvSlot::dmUdbragtHusdyrgoedning, nullptr);
        app.Adopt(EvSlot::dmUdskrifterStaldOgMark, nullptr);
        norms.reset();
    }
    void Row(const std::string& table, const std::string& periodColumn,
             const std::vector<std::pair<std::string, Variant>>& values) {
        AddRow(table, periodColumn, period, values);
    }
    // The balances' worked example (N), with a little copper and irrigation beside it.
    void WorkedExample() {
        // The rows must be there before the updates below, which have no WHERE and change every
        // row of their table.
        AddWorkedExample(period);
        AddWorkedNorms();
        Exec("UPDATE tbl_foder_opfodret_kons SET f_fok_kg_cu = 12");
        Exec("UPDATE tbl_vanding_kons SET f_vak_vanding_kg_n = 20");
    }
    PreparedReport Run(int nutrient) {
        // The node number is the nutrient's number, 0 for nitrogen and 5 for copper, and must be
        // selected before the run.
        section->SelectNode(nutrient);
        return section->Run();
    }

    int period = 0;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TqrEvStaldOgMarkbalance> section;
};

TEST_F(EngineSectionTest, WorkedExamplePrintsPlant68AndCorrected79AndStoresTheRequirement) {
    const PreparedReport r = Run(0);
    // The digit at the end of a label is the column, 1 being the current period. The point
    // separates thousands, so "15.200" is 15200.
    EXPECT_EQ(PrintedText(r, "lblAbDyrTotal1"), "15.200");
    EXPECT_EQ(PrintedText(r, "lblReftalPrDe1"), "104");
    EXPECT_EQ(PrintedText(r, "lblReftalStaldPrDe1"), "72");
    EXPECT_EQ(PrintedText(r, "lblHusdyrgoedningAbLager1"), "9.420");
    EXPECT_EQ(PrintedText(r, "lblTilfoertMarkenIalt1"), "23.830");
    EXPECT_EQ(PrintedText(r, "lblStaldPeriode1Start"), "01-01-2003");
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktion1"), "68");
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktionKorrigeret1"), "79");
    // There is no second period in the database, so column 2 stays empty.
    EXPECT_EQ(PrintedText(r, "lblEffektivitetIPlanteproduktion2"), "");
    // The manure-applied page is open on the period.
    app.Adopt(EvSlot::dmUdbragtHusdyrgoedning,
              std::make_unique<TdmUdbragtHusdyrgoedning>(dm().dbEvEjendom, session, norms->dmNormerHusdyr));
    TClientDataSet& kons =
        app.As<TdmUdbragtHusdyrgoedning>(EvSlot::dmUdbragtHusdyrgoedning)->cdsUdbragtHusdyrgoedningKons;
    // The dataset is opened before AfterOutput, since this test follows the case where the page is
    // open while the requirement is stored.
    kons.Open();
    section->AfterOutput();
    // An ASSERT, because the field read below needs a current row. The count in the table is
    // checked as well, so a row added twice or kept just in the dataset would show.
    ASSERT_EQ(kons.RecordCount(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 1);
    EXPECT_DOUBLE_EQ(kons.FieldByName("f_uhk_udn_krav_husdyrgdn").AsFloat(), 70);
    // The same 70 is read straight from the table, which proves that the value was written through
    // and not merely set in the dataset.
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
    // The 12 kg that WorkedExample writes into the feed's copper column.
    EXPECT_EQ(PrintedText(r, "lblFoderIAlt1"), "12");
    // Band and label names are shared by all nutrients, so the label still says Kvaelstof while
    // its text is about copper.
    EXPECT_EQ(PrintedText(r, "lblKvaelstofIHusdyrgoedning"), "Kobber i husdyrgødning, kg Cu");
    // The same database gives nitrogen its rows.
    const PreparedReport n = Run(0);
    EXPECT_EQ(PrintedText(n, "lblDeposition1"), "1.500");
    EXPECT_EQ(PrintedText(n, "lblMarkvanding1"), "20");
    EXPECT_EQ(PrintedText(n, "lblStaldogLagertab1"), "3.040");
}

TEST_F(EngineSectionTest, OlderColumnsShowOnlyThePeriodsChosen) {
    // UsePeriod is not called for 2002, so 2003 remains the current period and keeps column 1.
    const int older = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
    Exec("INSERT INTO tbl_koeb_beh_handelsg_kons (f_khk_per_id, f_khk_udbragt_mgd_kg_n) VALUES (:p1, 4321)",
         {Variant::Int(older)});
    // The older period's 4321 is already in the table here; it is the count of previous periods
    // that keeps it off the page.
    section->PreviousPeriods = 0;
    const PreparedReport alone = Run(0);
    EXPECT_EQ(PrintedText(alone, "lblHandelsGoedning1"), "10.000");
    EXPECT_EQ(PrintedText(alone, "lblHandelsGoedning2"), "");
    EXPECT_EQ(PrintedText(alone, "lblMarkPeriode2Slut"), "");
    section->PreviousPeriods = 1;
    const PreparedReport both = Run(0);
    EXPECT_EQ(PrintedText(both, "lblHandelsGoedning2"), "4.321");
    EXPECT_EQ(PrintedText(both, "lblMarkPeriode2Slut"), "31-12-2002");
    // One previous period plus the current one fills two columns, so the third stays empty.
    EXPECT_EQ(PrintedText(both, "lblHandelsGoedning3"), "");
}

TEST_F(EngineSectionTest, PageOneOfNitrogenAsAPicture) {
    Row("tbl_reftal_oevrige_ns_detail", "f_rod_per_id",
        {{"f_rod_n_overskud_mark_kg_pr_ha", Variant::Int(90)}});
    // Set by hand, as the section runs here without a TReportProduction job around it.
    env().Job.TotalPages = 1;
    const PreparedReport r = Run(0);
    EXPECT_EQ(PrintedText(r, "lblReftalPrHA1"), "90");
    // Stops the test before page 0 is rendered from an empty list.
    ASSERT_FALSE(r.pages.empty());
    const GoldenResult result = CompareWithStoredImage(
        RenderPageImage(r, 0, 72), fs::path(KV_EV_REPORTS_GOLDEN) / "stald_og_mark_N_p1.png",
        KV_EV_REPORTS_RENDER);
    EXPECT_TRUE(result.ok) << result.message;
}

} // namespace
} // namespace kv
