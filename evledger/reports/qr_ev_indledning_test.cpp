/*
 * Runs the printed introduction over figures inserted straight into the totals tables, then checks
 * the section's state and the bands that reached the prepared report. Each test stores its data
 * first, builds the section and calls Run, because the columns, captions and bands read afterwards
 * hold the outcome of the latest run. Caption looks at a label on the section's own band, printed
 * or not, whereas HasBand and the trace look at the prepared report. SetUp registers 2001, 2002
 * and 2003 with 2003 in use, so columns 1, 2 and 3 stand for 2003, 2002 and 2001 unless a test
 * adds a period.
 */
#include "evledger/reports/qr_ev_indledning.h"

#include <gtest/gtest.h>

#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;

std::string Caption(const ReportBand& band, const std::string& name) {
    const ReportControl* c = band.Find(name);
    return c ? static_cast<const Label*>(c)->caption : "<none>";
}

// Three periods; the figures lie in the two before the current one, whose totals the section
// does not recompute from lines.
class IntroductionTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        oldest = AddPeriod(EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31));
        previous = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
        current = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(current);
    }
    // The tag forms the period column, so "khk" gives f_khk_per_id. Names go into the SQL text as
    // they stand and values go in as parameters: the period is :p1, and because each value is
    // pushed before its marker is written, the first one finds two arguments and becomes :p2.
    void Row(const std::string& table, const std::string& tag, int period,
             const std::vector<std::pair<std::string, double>>& values) {
        std::string cols = "f_" + tag + "_per_id", marks = ":p1";
        std::vector<Variant> args{Variant::Int(period)};
        for (const auto& [name, value] : values) {
            cols += ", " + name;
            args.push_back(Variant::Float(value));
            marks += ", :p" + std::to_string(args.size());
        }
        Exec("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
    }
    int oldest = 0, previous = 0, current = 0;
};

TEST_F(IntroductionTest, KeyFiguresPerPeriodColumn) {
    // Nitrogen surplus for 2002: 20000 kg supplied less 8000 kg sold is 12000 kg, over 100 ha 120
    // kg per ha. For 2001 the area is 0, so there is nothing to divide by and the caption must be
    // empty.
    Row("tbl_koeb_beh_handelsg_kons", "khk", previous, {{"f_khk_udbragt_mgd_kg_n", 20000}});
    Row("tbl_salg_beh_afgroede_kons", "sak", previous, {{"f_sak_solgt_mgd_kg_n", 8000}});
    Row("tbl_areal", "are", previous, {{"f_are_dyrket_ha", 100}});
    Row("tbl_koeb_beh_handelsg_kons", "khk", oldest, {{"f_khk_udbragt_mgd_kg_n", 5000}});
    Row("tbl_areal", "are", oldest, {{"f_are_dyrket_ha", 0}});
    // Stable energy for 2002 is 300000 + 150000 + 0 = 450000 MJ over 150 livestock units, 3000 MJ
    // each, expected as "3,0", that is in thousands of MJ. The 1234.6 kWh round to "1.235", with a
    // dot between the thousands.
    Row("tbl_forbrug_el_kons", "eek", previous,
        {{"f_eek_forbrug_stald_mj", 300000}, {"f_eek_forbrug_bedrift_kwh", 1234.6}});
    Row("tbl_forbr_fossil_energi_kons", "efk", previous, {{"f_efk_forbrug_stald_mj", 150000}});
    Row("tbl_forbrug_halm_trae_kons", "ehk", previous, {{"f_ehk_forbrug_stald_mj", 0}});
    Row("tbl_besaetning_kons", "bek", previous, {{"f_bek_antal_de_ialt", 150}});
    // A stored 0 must be told apart from a period without a row: the first gives 0 in the column,
    // the second leaves it at -1. Neither is enough to print the irrigation band.
    Row("tbl_vand_kons", "vnk", previous, {{"f_vnk_markvand_m3", 0}});

    TqrEvindledning intro(env());
    intro.PreviousPeriods = 2;
    const PreparedReport r = intro.Run();
    ReportBand* surplus = intro.KeyFigureBand("chbNoegletalKvaelstofoverskud");
    ASSERT_NE(surplus, nullptr);
    EXPECT_EQ(Caption(*surplus, "lblNoegletalKvaelstofoverskud2"), "120");
    EXPECT_EQ(Caption(*surplus, "lblNoegletalKvaelstofoverskud3"), ""); // 0 ha
    EXPECT_EQ(Caption(*intro.KeyFigureBand("chbNoegletalEnergiStald"), "lblNoegletalEnergiStald2"), "3,0");
    EXPECT_EQ(Caption(*intro.KeyFigureBand("chbNoegletalEnergiIalt"), "lblNoegletalEnergiIalt2"), "1.235");
    EXPECT_EQ(intro.Columns[1].FieldIrrigation, 0);
    EXPECT_EQ(intro.Columns[2].FieldIrrigation, -1); // no row: no value
    EXPECT_TRUE(HasBand(r, "chbNoegletalKvaelstofoverskud"));
    EXPECT_FALSE(HasBand(r, "chbNoegletalMarkvanding")); // only 0 and empty
    EXPECT_FALSE(HasBand(r, "chbNoegletalAktivstof"));
    const std::string trace = r.Trace();
    EXPECT_NE(trace.find("label lblPeriodeStart2: 01-01-2002 [bold]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("label lblPeriodeSlut1: 31-12-2003 [bold]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Bedriftens vigtigste nøgletal"), std::string::npos) << trace;

    // The current period alone: columns 2 and 3 are empty, so no band of figures prints.
    intro.PreviousPeriods = 0;
    const PreparedReport alone = intro.Run();
    // Column 2 held 2002 in the first run of this same object, so the empty start also shows that
    // a new run resets the columns.
    EXPECT_TRUE(intro.Columns[1].Start.empty());
    EXPECT_FALSE(HasBand(alone, "chbNoegletalKvaelstofoverskud"));
    EXPECT_TRUE(HasBand(alone, "chbNoegletalHeader"));
}

TEST_F(IntroductionTest, ActiveSubstanceLinesUpWithTheOtherFiguresWhenPeriodsEndOnTheSameDay) {
    // Made after 2002 and ending the same day: it takes the second column, 2002 the third and
    // 2001 none, as in the electricity figures beside it.
    const int tied = AddPeriod(EncodeDate(2002, 7, 1), EncodeDate(2002, 12, 31));
    // The value marks the period it came from: 2.0 for the added one, 3.0 for 2002 and 4.0 for
    // 2001. Both tables get the same values, so a different order between the two readings shows
    // up as unequal columns.
    for (const auto& [period, value] :
         {std::pair{tied, 2.0}, std::pair{previous, 3.0}, std::pair{oldest, 4.0}}) {
        Row("tbl_pesticider_aktivstof_kons", "pak", period, {{"f_pak_kg_aktivstof_gns_pr_ha", value}});
        Row("tbl_forbrug_el_kons", "eek", period, {{"f_eek_forbrug_bedrift_kwh", value}});
    }
    TqrEvindledning intro(env());
    intro.PreviousPeriods = 2;
    intro.Run();
    // Starts at 1 because the current period has no row in either table.
    for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(intro.Columns[k].ActiveSubstancePerHa, intro.Columns[k].ElectricityKWh) << k;
    }
    EXPECT_EQ(intro.Columns[1].ActiveSubstancePerHa, 2.0);
    EXPECT_EQ(intro.Columns[2].ActiveSubstancePerHa, 3.0);
}

TEST_F(IntroductionTest, OwnerBlockPlacesTheSeNumberBelowTheAddress) {
    // Only the second and third address lines and the SE number are set here; the first line, the
    // post code line and the owner's name come from the fixture.
    session.Address2 = "Bygaden 2";
    session.Address3 = "Østrup";
    session.SeNumber = "12345678";
    TqrEvindledning intro(env());
    const std::string trace = intro.Run().Trace();
    // Three lines, the post code line and the closing empty line: L = 5.
    EXPECT_EQ(intro.qrlAdresse.lines,
              (std::vector<std::string>{"Ågade 1", "Bygaden 2", "Østrup", "8000 Aarhus C", ""}));
    EXPECT_DOUBLE_EQ(intro.qrlSEnr.top, Px(108));
    EXPECT_DOUBLE_EQ(intro.qrlSEnr1.top, Px(108));
    EXPECT_NE(trace.find("label qrlSEnr: 12345678"), std::string::npos) << trace;
    EXPECT_NE(trace.find("label qrlMedlemsnavn: Søren Østergård"), std::string::npos) << trace;
    // No municipality registered: the authority band is left out; no approvals, no parameters.
    const PreparedReport r = intro.Run();
    EXPECT_FALSE(HasBand(r, "chbMiljoetilsynsmyndighed"));
    EXPECT_FALSE(HasBand(r, "chbMiljoegodkendelser"));
    EXPECT_FALSE(HasBand(r, "chbParametre"));
    EXPECT_FALSE(HasBand(r, "chbBemNavnOgAdresse"));
}

TEST_F(IntroductionTest, TheMunicipalityAndItsCountyAndTheComments) {
    ExecNorm("INSERT INTO tbl_norm_amt (f_amt_id, f_amt_startdato, f_amt_niv_id, f_amt_amt) "
             "VALUES (3, '1990-01-01 00:00:00', 1, 'Århus Amt')");
    ExecNorm(
        "INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune, f_kom_amt_id) "
        "VALUES (7, '2000-01-01 00:00:00', 1, 'Viborg', 3)");
    Exec("UPDATE tbl_medlem SET f_med_kom_id = 7");
    grund().cdsMedlem().Close(); // read again, as after the member page stored it
    // The closing comment is stored with HTML tags, so the trace is searched for the bare word.
    // The comment on the key figures is left unset, which is why its band must be absent.
    Exec("UPDATE tbl_periode SET f_per_bem_gropl_navn_adr = 'Ejeren bor på gården', "
         "f_per_bem_gropl_afslutning = '<p><i>Tak</i></p>' WHERE f_per_id = :p1",
         {Variant::Int(current)});
    TqrEvindledning intro(env());
    const PreparedReport r = intro.Run();
    ASSERT_TRUE(HasBand(r, "chbMiljoetilsynsmyndighed"));
    EXPECT_EQ(intro.lblKommune.caption, "Viborg");
    EXPECT_EQ(intro.lblAmtet.caption, "Århus Amt");
    const std::string trace = r.Trace();
    EXPECT_NE(trace.find("Ejeren bor på gården"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Tak"), std::string::npos) << trace;
    EXPECT_FALSE(HasBand(r, "chbBemNoegletal"));

    // A municipality without a county prints an empty county.
    ExecNorm("UPDATE tbl_norm_kommune SET f_kom_amt_id = 99");
    // The same object showed "Århus Amt" in the run before, so the empty caption also proves that
    // the old county is not carried over and that the changed row is read without closing anything
    // here.
    intro.Run();
    EXPECT_EQ(intro.lblAmtet.caption, "");
}

} // namespace
} // namespace kv
