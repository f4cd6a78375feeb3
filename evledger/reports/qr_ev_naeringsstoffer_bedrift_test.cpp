#include "evledger/reports/qr_ev_naeringsstoffer_bedrift.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "datalayer/general/missing_values.h"
#include "evledger/reports/farm_gate_rows.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "evledger/reports/section_classes.h"
#include "platform/dao/dao_query.h"
#include "platform/platform_errors.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;
using ::testing::ElementsAre;

// The farm-gate accounts on the report module's farm-gate dataset over a fresh property
// database: each figure is written into the Kons table it comes from. A section's run opens the
// registration areas' totals, which works the current period's row out again from its lines
// (there are none here), so the current period's figures sit in totals that are kept as stored
// (animals, milk, the reference figures and the area) and the others in an older period.
class FarmGateTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        current = AddYear(2003);
        UsePeriod(current);
    }
    // The period of the year, with its cultivated area.
    int AddYear(int year, double area = 100) {
        const int id = AddPeriod(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
        Set(id, "f_are_dyrket_ha", Variant::Float(area));
        return id;
    }
    // The column's value in its table's row of the period (the row made when there is none).
    void Set(int period, const std::string& column, const Variant& value) {
        static const std::map<std::string, std::pair<std::string, std::string>> tables = {
            {"kfk", {"tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id"}},
            {"kgk", {"tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id"}},
            {"khk", {"tbl_koeb_beh_handelsg_kons", "f_khk_per_id"}},
            {"kok", {"tbl_koeb_organisk_goedning_kons", "f_kok_per_id"}},
            {"kuk", {"tbl_koeb_beh_udsaed_kons", "f_kuk_per_id"}},
            {"kdk", {"tbl_koeb_af_dyr_kons", "f_kdk_per_id"}},
            {"kvk", {"tbl_kvaelsstoffiksering_kons", "f_kvk_per_id"}},
            {"sak", {"tbl_salg_beh_afgroede_kons", "f_sak_per_id"}},
            {"sgk", {"tbl_salg_beh_grovfoder_kons", "f_sgk_per_id"}},
            {"sok", {"tbl_salg_beh_org_goedn_kons", "f_sok_per_id"}},
            {"sdk", {"tbl_salg_dyr_kons", "f_sdk_per_id"}},
            {"bek", {"tbl_besaetning_kons", "f_bek_per_id"}},
            {"smk", {"tbl_salg_maelk_kons", "f_smk_per_id"}},
            {"sek", {"tbl_salg_aeg_kons", "f_sek_per_id"}},
            {"amh", {"tbl_Ammoniak_halm", "f_amh_per_id"}},
            {"vak", {"tbl_vanding_kons", "f_vak_per_id"}},
            {"rod", {"tbl_reftal_oevrige_ns_detail", "f_rod_per_id"}},
            {"are", {"tbl_areal", "f_are_per_id"}},
            {"rek", {"tbl_reftal_kons", "f_rek_per_id"}},
        };
        const auto& [table, periodColumn] = tables.at(column.substr(2, 3));
        if (Scalar("SELECT count(*) FROM " + table + " WHERE " + periodColumn + " = :p1",
                   {Variant::Int(period)})
                .AsInt() == 0)
            Exec("INSERT INTO " + table + " (" + periodColumn + ") VALUES (:p1)", {Variant::Int(period)});
        Exec("UPDATE " + table + " SET " + column + " = :p1 WHERE " + periodColumn + " = :p2",
             {value, Variant::Int(period)});
    }
    std::unique_ptr<TqrEvNaeringsstofferBedrift> Section(int nutrient, int previous = 0) {
        auto s = std::make_unique<TqrEvNaeringsstofferBedrift>(env(), nutrient);
        s->PreviousPeriods = previous;
        return s;
    }
    void Texts(const std::string& introduction, const std::string& closing) {
        Exec("UPDATE tbl_periode SET f_per_bem_ns_indledning = :p1, f_per_bem_ns_bedr_afslutning = :p2 "
             "WHERE f_per_id = :p3",
             {Variant::Text(introduction), Variant::Text(closing), Variant::Int(current)});
    }

    int current = 0;
};

TEST_F(FarmGateTest, StocksOnlyGiveASurplusOf0AndARowOf0IsLeftOutButCounted) {
    const int older = AddYear(2002);
    Set(older, "f_sak_beholdn_start_kg_n", Variant::Int(100));
    Set(older, "f_sak_beholdn_slut_kg_n", Variant::Int(100));
    Set(current, "f_sdk_solgt_kg_n", Variant::Int(40));
    Set(current, "f_bek_besaetnforsk_kg_n", Variant::Int(-40));
    const auto section = Section(0, 1);
    const PreparedReport r = section->Run();
    EXPECT_EQ(section->Run().Trace(), r.Trace()) << "a second run starts its totals from 0";
    EXPECT_EQ(PrintedText(r, "lblHeaderOverskrift"), "Kvælstofregnskab - bedriften, kg N");
    EXPECT_EQ(PrintedText(r, "lblPeriode1Start"), "01-01-2003");
    EXPECT_EQ(PrintedText(r, "lblPeriode1Slut"), "31-12-2003");
    EXPECT_EQ(PrintedText(r, "lblPeriode2Start"), "01-01-2002");
    EXPECT_EQ(PrintedText(r, "lblPeriode3Start"), "");
    EXPECT_EQ(PrintedText(r, "lblAfgroederStartBeholdPer1"), "");
    EXPECT_EQ(PrintedText(r, "lblAfgroederStartBeholdPer2"), "100");
    EXPECT_EQ(PrintedText(r, "lblAfgroederSlutBeholdPer2"), "100");
    EXPECT_FALSE(HasBand(r, "cbDyrSolgt"));
    EXPECT_FALSE(HasBand(r, "cbHandelsgoedning"));
    EXPECT_EQ(PrintedText(r, "lblTilfoertIaltPer2"), "100");
    EXPECT_EQ(PrintedText(r, "lblBortfoertIaltPer2"), "100");
    EXPECT_FALSE(HasBand(r, "cbOverskud"));
    // No reference: the line prints with its caption alone.
    EXPECT_EQ(PrintedText(r, "lblreferencetal"), "Referencetal, kg N pr. ha");
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer1"), "");
    EXPECT_EQ(PrintedText(r, "qrlEvTopUdskriftnavn"), "Næringsstoffer");

    // The current period alone: the older one's stocks are not shown, and totals of 0 drop out.
    const PreparedReport alone = Section(0)->Run();
    EXPECT_EQ(PrintedText(alone, "lblPeriode2Start"), "");
    EXPECT_FALSE(HasBand(alone, "cbAfgroederStartBehold"));
    EXPECT_FALSE(HasBand(alone, "cbTilfoertIalt"));
    EXPECT_TRUE(HasBand(alone, "cbTilfoertHeader"));
}

TEST_F(FarmGateTest, SurplusAndSurplusPerHaAreWholeNumbersWithThousandsAndSign) {
    const int previous = AddYear(2002, 10);
    Set(current, "f_are_dyrket_ha", Variant::Float(10));
    Set(current, "f_kdk_kg_n", Variant::Int(12344));
    Set(previous, "f_smk_kg_n", Variant::Int(126));
    Set(previous, "f_kuk_udbragt_mgd_kg_n", Variant::Int(5));
    const PreparedReport r = Section(0, 1)->Run();
    EXPECT_EQ(PrintedText(r, "lblKgIaltPer1"), "12.344");
    EXPECT_EQ(PrintedText(r, "lblKgPrHaPer1"), "1.234"); // 1234.4 kg per ha
    EXPECT_EQ(PrintedText(r, "lblKgIaltPer2"), "-121");
    EXPECT_EQ(PrintedText(r, "lblKgPrHaPer2"), "-12");
    EXPECT_EQ(PrintedText(r, "lblKgIaltPer3"), "");
    // A row of 0 in the current period shows its empty cell beside the older one.
    EXPECT_EQ(PrintedText(r, "lblMaelkSolgtPer1"), "");
    EXPECT_EQ(PrintedText(r, "lblMaelkSolgtPer2"), "126");
    EXPECT_EQ(PrintedText(r, "lblPeriode2Slut"), "31-12-2002");

    Set(previous, "f_kuk_udbragt_mgd_kg_n", Variant());
    Set(current, "f_are_dyrket_ha", Variant::Float(0));
    const PreparedReport again = Section(0, 1)->Run();
    EXPECT_EQ(PrintedText(again, "lblKgPrHaPer2"), "-13"); // -12.6 kg per ha
    EXPECT_EQ(PrintedText(again, "lblKgPrHaPer1"), "") << "no cultivated area: 0, blanked";
}

TEST_F(FarmGateTest, NitrogenReferenceTakesTheRegisteredFigureThenTheConsolidatedOne) {
    const int second = AddYear(2002);
    const int third = AddYear(2001);
    Set(current, "f_rod_n_overskud_bedr_kg_pr_ha", Variant::Int(170));
    Set(current, "f_rek_n_oversk_bedr_kg_pr_ha", Variant::Int(140));
    Set(second, "f_rod_n_overskud_bedr_kg_pr_ha", Variant::Int(MissingInt));
    Set(second, "f_rek_n_oversk_bedr_kg_pr_ha", Variant::Int(140));
    Set(third, "f_rek_n_oversk_bedr_kg_pr_ha", Variant::Int(MissingInt));
    Set(third, "f_khk_udbragt_mgd_kg_n", Variant::Int(1));
    const PreparedReport r = Section(0, 2)->Run();
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer1"), "170");
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer2"), "140");
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer3"), "");
    EXPECT_EQ(PrintedText(r, "lblPeriode3Start"), "01-01-2001");
}

TEST_F(FarmGateTest, CopperReferenceMarkerReadBackInexactlyPrintsEmpty) {
    const int second = AddYear(2002);
    Set(current, "f_rod_cu_overskud_kg_pr_ha", Variant::Float(MissingFloat * (1 + 1e-15)));
    Set(second, "f_rod_cu_overskud_kg_pr_ha", Variant::Float(2.4));
    // Deposition and irrigation carry no copper: the account reads no such column.
    Set(current, "f_kdk_kg_cu", Variant::Int(3));
    const PreparedReport r = Section(5, 1)->Run();
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer1"), "");
    EXPECT_EQ(PrintedText(r, "lblreferencetalPer2"), "2");
    EXPECT_EQ(PrintedText(r, "lblreferencetal"), "Referencetal, kg Cu pr. ha");
    EXPECT_FALSE(HasBand(r, "cbDeposition"));
    EXPECT_EQ(PrintedText(r, "lblKgIalt"), "Kobberoverskud, Kg Cu i alt");
    EXPECT_EQ(PrintedText(r, "lblKgIaltPer1"), "3");
}

TEST_F(FarmGateTest, PhosphorusHasNoFixationOrAmmoniaRows) {
    const int older = AddYear(2002);
    // Left open by an earlier reader before the figures were registered: the run reads anew.
    udskrifter().cdsNSBedriftUdskrift.Open();
    Set(older, "f_kvk_kg_n_fikseret", Variant::Int(800));
    Set(older, "f_amh_kg_n", Variant::Int(50));
    Set(older, "f_vak_deposition_p", Variant::Int(7));
    Set(older, "f_sok_husdg_solgt_kg_p", Variant::Int(2));
    const PreparedReport r = Section(1, 1)->Run();
    EXPECT_FALSE(HasBand(r, "cbKvaelstoffiksering"));
    EXPECT_FALSE(HasBand(r, "cbAmmoniakTilHalm"));
    EXPECT_EQ(PrintedText(r, "lblDepositionPer2"), "7");
    EXPECT_EQ(PrintedText(r, "lblHusdyrGoednSolgtPer2"), "2");
    EXPECT_EQ(PrintedText(r, "lblKgIaltPer2"), "5");
    // The same periods give nitrogen its fixation and ammonia rows.
    const PreparedReport n = Section(0, 1)->Run();
    EXPECT_EQ(PrintedText(n, "lblKvaelstoffikseringPer2"), "800");
    EXPECT_EQ(PrintedText(n, "lblAmmoniakTilHalmPer2"), "50");
}

// N, P and K in one job: the introduction in N only, the closing text in K only; with a closing
// text a page long the job's page count is the pages it outputs.
TEST_F(FarmGateTest, ASeriesPrintsItsTextsOnceAndCountsThePagesItOutputs) {
    std::string closing;
    for (int i = 0; i < 1500; ++i)
        closing += "afslutning ";
    Texts("Indledning til næringsstofferne", closing);
    Set(current, "f_kdk_kg_n", Variant::Int(1000));
    // The job makes the sections the program registers.
    TReportTreeState tree{};
    tree[7].Image = imgChosenGroup;
    for (int i : {8, 9, 10})
        tree[std::size_t(i)].Image = imgChosen;
    struct Pages : TReportOutput {
        void Output(TqrEv& section, PreparedReport pages, int) override {
            for (const PreparedPage& page : pages.pages)
                (void)page, names.push_back(section.ClassName());
            reports.push_back(pages);
        }
        std::vector<std::string> names;
        std::vector<PreparedReport> reports;
    } output;
    TReportProduction production;
    std::string error;
    production.ShowError = [&](const std::string& text) { error = text; };
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output)) << error;
    ASSERT_EQ(output.reports.size(), 3u);
    EXPECT_TRUE(HasBand(output.reports[0], "cbIndledning"));
    EXPECT_FALSE(HasBand(output.reports[0], "cbAfslutning"));
    EXPECT_FALSE(HasBand(output.reports[1], "cbIndledning"));
    EXPECT_FALSE(HasBand(output.reports[1], "cbAfslutning"));
    EXPECT_FALSE(HasBand(output.reports[2], "cbIndledning"));
    EXPECT_TRUE(HasBand(output.reports[2], "cbAfslutning"));
    EXPECT_EQ(PrintedText(output.reports[0], "rftIndledning"), "Indledning til næringsstofferne");
    EXPECT_GT(output.reports[2].pages.size(), 1u);
    EXPECT_EQ(env().Job.TotalPages, int(output.names.size()));
    EXPECT_EQ(PageNumbers(output.reports[2]).back(),
              "Side " + std::string(output.names.size() < 10 ? " " : "") +
                  std::to_string(output.names.size()) + " af " + (output.names.size() < 10 ? " " : "") +
                  std::to_string(output.names.size()));
}

} // namespace
} // namespace kv
