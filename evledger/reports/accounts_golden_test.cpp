// The whole printed accounts of the fixture property, every registered section over three
// periods, written to one PDF: each page's text (pdftotext) must match its stored page in
// testdata/golden/. KORVANE_UPDATE_GOLDEN=1 rewrites the stored pages after a deliberate change;
// read the new pages before committing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/reports/qr_ev_areal_og_produktion.h"
#include "evledger/reports/qr_ev_datagrundlag.h"
#include "evledger/reports/qr_ev_indledning.h"
#include "evledger/reports/qr_ev_pesticider.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/report_tree.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/dataset/client_data_set.h"
#include "platform/delphi_format.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/gui_test_application.h"
#include "platform/report/layout_check.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path Golden = KV_EV_REPORTS_GOLDEN;
const fs::path Render = KV_EV_REPORTS_RENDER;

bool IsStoredPage(const fs::path& file) {
    return file.filename().string().rfind("regnskab-page-", 0) == 0 && file.extension() == ".txt";
}

// The fixture property: three periods of member 4711 with texts in æøå, data sources, the
// municipality, the key figures of the introduction and the balances' worked example.
class AccountsGoldenTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        periods[0] = AddPeriod(EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31));
        periods[1] = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
        periods[2] = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
        UsePeriod(periods[2]);
        session.Address2 = "Bygaden 2";
        session.SeNumber = "12345678";
        AddTexts();
        AddDataSources();
        AddMunicipality();
        AddKeyFigures();
        AddFarmDescription();
        // The oldest period holds all of it. The current one's totals are computed again from its
        // lines when the accounts are printed, so there only what lines carry stays; it also gives
        // the newer columns the supply without which the older efficiencies print empty.
        AddWorkedExample(periods[0]);
        AddWorkedExample(periods[2]);
        AddWorkedNorms();
    }

    void AddTexts() {
        const std::vector<std::pair<const char*, const char*>> texts = {
            {"f_per_bem_gropl_navn_adr", "Gården drives af Søren og Åse Østergård."},
            {"f_per_bem_gropl_bedriftsbeskr", "<p>Planteavl med <b>svineproduktion</b>.</p>"},
            {"f_per_bem_gropl_noegletal", "Nøgletallene er beregnet af \"Korvane\"."},
            {"f_per_bem_gropl_afslutning", "Tak for i år – vi ses i 2004."},
            {"f_per_bem_datagl_indledn", "Datagrundlaget er årets bilag."},
            {"f_per_bem_datagl_datakilder", "Kilderne er gennemgået."},
            {"f_per_bem_datagl_beholdnopg", "Beholdningerne er optalt 31. december."},
            {"f_per_bem_datagl_afslutning", "Ingen bemærkninger."},
            {"f_per_bem_ekstern_erklaering", "Regnskabet er gennemgået af Ærø Revision."},
            {"f_per_bem_landmanden_erklaering", "Jeg står inde for tallene."},
        };
        for (const auto& [column, text] : texts)
            Exec(std::string("UPDATE tbl_periode SET ") + column + " = :p1 WHERE f_per_id = :p2",
                 {Variant::Text(text), Variant::Int(periods[2])});
    }
    void AddDataSources() {
        AddNormText(1, 26, "Gødningsplan");
        AddNormText(2, 26, "Foderplan");
        AddNormText(3, 27, "Sprøjtejournal");
        AddNormText(4, 28, "Elmåler");
        AddNormText(5, 31, "Optælling");
        for (const auto& [table, tag, id] :
             std::vector<std::tuple<std::string, std::string, int>>{{"tbl_datagrundlag_ns", "dns", 1},
                                                                    {"tbl_datagrundlag_ns", "dns", 2},
                                                                    {"tbl_datagrundlag_pesticider", "dpe", 3},
                                                                    {"tbl_datagrundlag_energi", "den", 4},
                                                                    {"tbl_beholdningsopgoerelser", "bop", 5}})
            Exec("INSERT INTO " + table + " (f_" + tag + "_per_id, f_" + tag + "_tek_id) VALUES (:p1, :p2)",
                 {Variant::Int(periods[2]), Variant::Int(id)});
    }
    void AddMunicipality() {
        ExecNorm("INSERT INTO tbl_norm_amt (f_amt_id, f_amt_startdato, f_amt_niv_id, f_amt_amt) "
                 "VALUES (3, '1990-01-01 00:00:00', 1, 'Århus Amt')");
        ExecNorm("INSERT INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_niv_id, f_kom_kommune, "
                 "f_kom_amt_id) VALUES (7, '2000-01-01 00:00:00', 1, 'Århus', 3)");
        Exec("UPDATE tbl_medlem SET f_med_kom_id = 7");
        grund().cdsMedlem().Close();
    }
    // Main and secondary activities, an approval and a parameter: look-ups into the norm texts
    // that other sections' datasets share.
    void AddFarmDescription() {
        AddNormText(41, 21, "Svineproduktion");
        AddNormText(42, 22, "Maskinstation");
        AddNormText(43, 23, "Miljøgodkendelse af stald");
        AddNormText(44, 24, "Ammoniakfordampning");
        const int period = periods[2];
        Exec("INSERT INTO tbl_bedrift_hovedaktivitet (f_hak_per_id, f_hak_tek_hovedaktivitet_id) VALUES "
             "(:p1, 41)",
             {Variant::Int(period)});
        Exec("INSERT INTO tbl_bedrift_biaktivitet (f_bak_per_id, f_bak_tek_biaktivitet_id) VALUES (:p1, 42)",
             {Variant::Int(period)});
        Exec("INSERT INTO tbl_bedrift_miljoegodkendelse (f_mil_per_id, f_mil_tek_miljoegodkend_id, "
             "f_mil_godkendt_til_antal_de) VALUES (:p1, 43, 160)",
             {Variant::Int(period)});
        Exec("INSERT INTO tbl_bedrift_ressource_miljoe (f_res_per_id, f_res_tek_ressource_miljoe_id) "
             "VALUES (:p1, 44)",
             {Variant::Int(period)});
    }
    // The figures lie in the two periods before the current one, whose totals no run recomputes.
    void AddKeyFigures() {
        Row("tbl_koeb_beh_handelsg_kons", "khk", periods[1], {{"f_khk_udbragt_mgd_kg_n", 20000}});
        Row("tbl_salg_beh_afgroede_kons", "sak", periods[1], {{"f_sak_solgt_mgd_kg_n", 8000}});
        Row("tbl_areal", "are", periods[1], {{"f_are_dyrket_ha", 100}});
        Row("tbl_forbrug_el_kons", "eek", periods[1],
            {{"f_eek_forbrug_stald_mj", 300000}, {"f_eek_forbrug_bedrift_kwh", 1234.6}});
        Row("tbl_forbr_fossil_energi_kons", "efk", periods[1], {{"f_efk_forbrug_stald_mj", 150000}});
        Row("tbl_besaetning_kons", "bek", periods[1], {{"f_bek_antal_de_ialt", 150}});
    }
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

    int periods[3] = {};
};

// Every section's pages through the layout check: what each class laid out over other text, past
// its band or the page, or broke inside a word.
class LayoutCheckOutput : public TReportOutput {
public:
    void Output(TqrEv& section, report::PreparedReport pages, int) override {
        for (const report::LayoutFinding& finding : report::CheckLayout(pages))
            findings += section.ClassName() + " " + finding.Describe() + "\n";
    }
    std::string findings;
};

// Every section of the tree over three periods, into output.
void ProduceWholeJob(TdmUdskrifter& udskrifter, TReportOutput& output) {
    TReportTreeState tree{};
    for (const TReportNode& node : ReportNodes())
        tree[node.Index].Image = node.Index == 7 || node.Index == 15 ? imgChosenGroup : imgChosen;
    TReportProduction job;
    job.PreviousPeriods = 2;
    std::string errors;
    job.ShowError = [&](const std::string& text) { errors += text + "\n"; };
    EXPECT_TRUE(job.Produce(udskrifter, tree, output)) << errors;
}

std::string CheckWholeJob(TdmUdskrifter& udskrifter) {
    LayoutCheckOutput output;
    ProduceWholeJob(udskrifter, output);
    return output.findings;
}

// The memo lines of the introduction's farm description, approvals and parameters.
std::string FarmDescription(const std::string& trace) {
    std::string lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        for (const char* memo :
             {"memHovedakt", "memBiakt", "memMiljoegodkendelser", "memDyreenheder", "memResMiljo"})
            if (line.find(std::string("label ") + memo + ":") != std::string::npos)
                lines += line + "\n";
    return lines;
}

class SectionTraceOutput : public TReportOutput {
public:
    explicit SectionTraceOutput(std::string className) : className_(std::move(className)) {}
    void Output(TqrEv& section, report::PreparedReport pages, int) override {
        if (section.ClassName() == className_)
            trace += pages.Trace();
    }
    std::string trace;

private:
    std::string className_;
};

// Each section's pages as the job outputs them against those of a run of the section at that
// point: its page numbers and the job's page count set, everything before it output.
class FreshRunOutput : public TReportOutput {
public:
    void Output(TqrEv& section, report::PreparedReport pages, int) override {
        if (section.Run().Trace() != pages.Trace())
            differing += section.ClassName() + "\n";
        ++sections;
    }
    std::string differing;
    int sections = 0;
};

// A job sends out the pages it prepared where nothing changed since: they are the pages a run at
// the output prints, in the first job on the property and in the next.
TEST_F(AccountsGoldenTest, EverySectionOfTheJobPrintsWhatARunAtItsOutputPrints) {
    for (int job = 1; job <= 2; ++job) {
        FreshRunOutput output;
        ProduceWholeJob(udskrifter(), output);
        EXPECT_EQ(output.differing, "") << "job " << job;
        EXPECT_EQ(output.sections, 25) << "job " << job;
    }
}

// The sections before it in the job open and close the datasets its look-ups read: it prints
// the activities, approvals and parameters all the same, as it does alone.
TEST_F(AccountsGoldenTest, TheIntroductionPrintsItsLookUpsInTheWholeJob) {
    TqrEvindledning alone(env());
    const std::string expected = FarmDescription(alone.Run().Trace());
    for (const char* text :
         {"Svineproduktion", "Maskinstation", "Miljøgodkendelse af stald", "160,0 DE", "Ammoniakfordampning"})
        EXPECT_NE(expected.find(text), std::string::npos) << text << "\n" << expected;

    SectionTraceOutput output("TqrEvindledning");
    ProduceWholeJob(udskrifter(), output);
    EXPECT_EQ(FarmDescription(output.trace), expected);
}

// A job keeps what it read open from one section to the next only while the property file is not
// written: a change another program makes while the job runs is printed by the sections after it,
// as a job started after the change prints it, and the job leaves the balance engine closed.
TEST_F(AccountsGoldenTest, AChangeWhileTheJobRunsIsReadByTheSectionsAfterIt) {
    TReportTreeState tree{};
    for (int node : {7, 15})
        tree[std::size_t(node)].Image = imgChosenGroup;
    for (int node : {8, 16, 17})
        tree[std::size_t(node)].Image = imgChosen;
    TReportProduction job;
    job.PreviousPeriods = 2;
    std::string errors;
    job.ShowError = [&](const std::string& text) { errors += text + "\n"; };
    auto stableAndField = [&] {
        SectionTraceOutput output("TqrEvStaldOgMarkbalance");
        EXPECT_TRUE(job.Produce(udskrifter(), tree, output)) << errors;
        return output.trace;
    };
    const std::string before = stableAndField();

    // After the first of the two stable and field sections was prepared.
    bool changed = false;
    int prepared = 0;
    job.ProgressStep = [&] {
        if (++prepared != 2)
            return;
        changed = true;
        SqliteDatabase other(dm().dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_besaetning_detail SET f_bed_stald_lagertab_pct_af_n = 40");
    };
    const std::string during = stableAndField();
    job.ProgressStep = nullptr;
    const std::string after = stableAndField();
    ASSERT_TRUE(changed);
    EXPECT_NE(after, before) << "the change shows in the stable balance";
    EXPECT_EQ(during, after);
    auto* engine = app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->cdsStaldMarkUdskrift.Active());
    EXPECT_FALSE(engine->cdsBesaetningsdata.Active());
}

// The sections whose registration datasets close the shared norm texts put them back.
TEST_F(AccountsGoldenTest, TheSectionsLeaveTheSharedNormTextsAsTheyFoundThem) {
    TClientDataSet& texts = SharedNormTexts(env());
    for (const bool open : {true, false}) {
        auto run = [&](TqrEv& section) {
            if (open && !texts.Active())
                texts.Open();
            if (!open && texts.Active())
                texts.Close();
            section.Run();
            EXPECT_EQ(texts.Active(), open) << section.ClassName();
        };
        TqrEvDatagrundlagOgRegnskabspraksis dataBasis(env());
        run(dataBasis);
        TqrEvArealOgProduktion area(env());
        run(area);
        TqrEvPesticider pesticides(env());
        run(pesticides);
    }
}

TEST_F(AccountsGoldenTest, EverySectionOverThreePeriodsMatchesTheStoredPages) {
    if (!report::PopplerAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    fs::create_directories(Render);
    const fs::path pdf = Render / "golden_regnskab.pdf";
    TPdfReportOutput output(pdf.string(), "Evledger");
    ProduceWholeJob(udskrifter(), output);
    ASSERT_FALSE(HasFailure());
    const int pages = env().Job.TotalPages;
    ASSERT_GT(pages, 0);

    // The stored pages are the files regnskab-page-NN.txt; an update writes them all anew.
    int stored = 0;
    if (report::UpdateGoldenFiles()) {
        fs::create_directories(Golden);
        for (const auto& entry : fs::directory_iterator(Golden)) {
            if (IsStoredPage(entry.path())) {
                fs::remove(entry.path());
            }
        }
    } else {
        ASSERT_TRUE(fs::is_directory(Golden)) << Golden;
        for (const auto& entry : fs::directory_iterator(Golden)) {
            stored += IsStoredPage(entry.path()) ? 1 : 0;
        }
        EXPECT_EQ(stored, pages) << "the job's pages and the stored pages differ in number";
    }
    for (int page = 1; page <= pages; ++page) {
        const std::string text = report::PdfPageText(pdf, page);
        const std::string number = Format("%.2d", {page});
        // pdftotext gives one blank where the page number pads with two.
        if (page > 1) {
            EXPECT_NE(text.find(Format("Side %d af %d", {page, pages})), std::string::npos) << text;
        }
        const report::GoldenResult result = report::CompareWithStoredText(
            text, Golden / ("regnskab-page-" + number + ".txt"), Render / "golden-failures");
        EXPECT_TRUE(result.ok) << result.message;
    }
}

TEST_F(AccountsGoldenTest, EverySectionPrintsWithoutTextOverText) {
    EXPECT_EQ(CheckWholeJob(udskrifter()), "");
}

// The longest names the member's fields hold, in every section's header and text.
TEST_F(AccountsGoldenTest, EverySectionPrintsTheLongestNamesWithoutTextOverText) {
    session.MemberName = "Interessentskabet Søren og Åse Østergård-Kjærsgaard";
    session.CoName = "Bestyrer Ærø \"Nørreled\" Æbelø-Højgaard";
    session.Address1 = "Store Æbeløgårdsvej 123, Ørslev Overdrev";
    session.Address2 = "Østre Hjørnegårds Allé 45, 1. sal th.";
    session.City = "9999 Ringkøbing-Skjern Vesterhavsby";
    EXPECT_EQ(CheckWholeJob(udskrifter()), "");
}

} // namespace
} // namespace kv
