// The key-figure overview printed through kvhost from small fixtures (two records a data set:
// the previous and the current plan period) and read back from its render trace; both editions'
// printed pages and, laid out here with a fixed print time, one edition's trace are compared with
// stored ones (KORVANE_UPDATE_GOLDEN=1 rewrites them).
#include "reports/keyfig001/tnogletals_rapport.h"

#include "platform/date_time.h"
#include "platform/file_bytes.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/layout_check.h"
#include "platform/report/report_output.h"
#include "reports/hostdata/host_data_sets.h"
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace kv::reports {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path TestData = KV_KEYFIG_TESTDATA;

// Gives back the command's output and sets exitCode, so that a test can show the output when the
// code is not the one it expects.
std::string RunCommand(const std::string& command, int& exitCode) {
    kvtest::ChildResult child = kvtest::RunShell(command);
    exitCode = child.ExitCode;
    return std::move(child.Out);
}

// Two ways lead to a trace: Trace starts kvhost as a separate process with the edition's library,
// while Prepared builds the form in this process, where the clock can be replaced. Both read a
// fixture folder, either the stored base or a changed copy made by Case.
class KeyfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a platform already set in the environment. Qt reads the
        // variable when its application object is made, so this has to come before
        // EnsureApplication.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureApplication();
    }

    // The base fixtures with some files replaced.
    fs::path Case(const std::map<std::string, std::string>& files) {
        // Each call gets a folder of its own (case1, case2, …), so a test can hold several cases
        // at once and the stored base is never written to.
        const fs::path dir = folder_ / ("case" + std::to_string(++cases_));
        fs::copy(TestData / "base", dir);
        // The name is the data set's without ".rec", and the text replaces the whole file: a case
        // that wants both periods has to give both records, and fields it leaves out do not fall
        // back to the base.
        for (const auto& [name, text] : files)
            ReplaceFileContents(dir / (name + ".rec"), text);
        return dir;
    }

    // The render trace of a print run through kvhost, as the field program would start it.
    std::string Trace(KeyfigEdition edition, const fs::path& dir) {
        // A new trace file for each run keeps a run that wrote nothing from being read as the one
        // before it. The PDF has one name for all runs, as nothing here reads it.
        const fs::path trace = folder_ / ("trace" + std::to_string(++runs_) + ".txt");
        int code = 0;
        const std::string out =
            RunCommand(std::string(KVHOST) + " report " +
                           (edition == KeyfigEdition::From2000 ? KV_KEYFIG001 : KV_KEYFIG005) + " print '" +
                           dir.string() + "' --pdf '" + (folder_ / "k.pdf").string() + "' --trace '" +
                           trace.string() + "'",
                       code);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string. After a failure the test goes on with whatever text was
        // read.
        EXPECT_EQ(code, 0) << out;
        std::string text;
        EXPECT_EQ(ReadWholeFile(trace, text), 0) << out;
        return text;
    }

    // The same laid out in this process, with the print time fixed.
    static report::PreparedReport Prepared(KeyfigEdition edition, const fs::path& dir) {
        // Loads just the data sets that the edition's own info names, so a data set added there
        // needs a fixture file in the folder as well.
        kvhost::HostDataSets data;
        for (const std::string& request : KeyfigInfo(edition).dataSets)
            EXPECT_TRUE(data.LoadFixture(dir, request)) << request;
        TNogletalsRapport form(edition);
        form.CreateForm();
        // The clock has to be in place before Prepare lays out the pages. It gives the same moment
        // as FixedPrintTime, 2004-07-05 13:45:10.
        form.Rapport.clock = [] { return EncodeDate(2004, 7, 5) + EncodeTime(13, 45, 10, 0); };
        EXPECT_TRUE(form.AssignData(data.Strings()));
        return form.Rapport.Prepare();
    }

    kvtest::TempFolder folder_{"kv_keyfig_"};
    // GoogleTest makes a new fixture object for every test, so both counters start again at 0 and
    // the first names are case1 and trace1.txt.
    int cases_ = 0;
    int runs_ = 0;
};

// The bands of the trace that print, in order.
std::vector<std::string> Bands(const std::string& trace) {
    // Keeps the names that begin with "Sbd" or "SubD", such as SbdtNavn and SubDUnderskrift, and
    // passes over other bands. A band that prints twice is listed twice. The regex is a named
    // variable because the iterator refers to it for as long as the loop runs.
    std::vector<std::string> bands;
    const std::regex band("  band (\\w+) ");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), band); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str().rfind("Sbd", 0) == 0 || (*it)[1].str().rfind("SubD", 0) == 0)
            bands.push_back((*it)[1].str());
    return bands;
}

// The info command takes no fixture folder. The whole answer is compared, so the order of the data
// sets and parameters counts too; the two editions may differ in ValidFrom alone.
TEST_F(KeyfigTest, BothEditionsAnswerTheirIdentity) {
    for (const auto& [library, from] :
         {std::pair{KV_KEYFIG001, "2000-08-01"}, std::pair{KV_KEYFIG005, "2004-08-01"}}) {
        int code = 0;
        const std::string out = RunCommand(std::string(KVHOST) + " report " + library + " info", code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(out,
                  std::string("No: 1010\nValidFrom: ") + from +
                      "\nValidTo: 1901-01-01\nTitle: Nøgletalsoversigt\n"
                      "DataSet: Periode\nDataSet: AddresseInfo\nDataSet: Arealsum\nDataSet: Plantedaekke\n"
                      "DataSet: HektarStotte\nDataSet: NKvote\nDataSet: Harmoni\nDataSet: HusrdyrGdn\n"
                      "DataSet: Pesticider\nDataSet: Okologi\nDataSet: DelMarkListe\nDataSet: EjendomInfo\n"
                      "DataSet: Nogletalsemner\nDataSet: ForarbejdetHusdyrGdn\n"
                      "Param: Nogletalsemner\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n");
    }
}

TEST_F(KeyfigTest, TheFiguresOfBothPeriodsWithTheirLimits) {
    // The band list is compared whole and in order, so a band that is added, dropped or moved
    // fails here before any figure is looked at.
    const std::string trace = Trace(KeyfigEdition::From2000, TestData / "base");
    EXPECT_EQ(Bands(trace), (std::vector<std::string>{"SbdtNavn", "SbdtArealer", "SbdtEfterafgroeder",
                                                      "SbdtplanteDaekke", "SbdtHektarStoette", "SbdtGoedning",
                                                      "SbdtHarmoni", "SbdtHusdyrGoedning", "SbdtPesticider",
                                                      "SbdtOekologi", "SubDUnderskrift"}));
    // Most entries end in a line break so that a longer value cannot match: "7000" would otherwise
    // be found in "70001" too. Figures have a decimal comma, and a bold label carries " [bold]"
    // after its text. The harmony rows agree with one another: 68,0 at 1,70 and 60,0 at 1,50 both
    // divide to 40.
    for (const char* expected : {
             "lblPeriode: Planperiode 2003/2004\n",
             "dtSbdtHarmoniForrige: 2002/2003 [bold]\n",
             "dtSbdtHarmoniAktuel: --------------2003/2004-------------- [bold]\n",
             "dtSbdtEfterafgroederR3Tekst: Efterafgrødeareal i år (efterår 2003 og  2004)\n",
             "dtSbdtEfterafgroederR5Aktuel: -1,50\n",
             "dtSbdtEfterafgroederR4Graense: Krav. 6,00 ha\n",
             "dtSbdtHektarStoetteR2Graense: Min. 1,24 ha\n",
             "dtSbdtGoedningR7Aktuel: -\n",
             "dtSbdtGoedningR8Aktuel: 7000\n",
             "dtSbdtGoedningR9Aktuel: 3000\n",
             "dtSbdtGoedningR9Forrige: 900\n",
             "dtSbdtHarmoniR1Tekst: Driftstype (1)\n",
             "dtSbdtHarmoniR2Aktuel: 80,0\n",
             "dtSbdtHarmoniR6Aktuel: 2,0\n",
             "dtSbdtHarmoniR7Aktuel: 68,0\n",
             "dtSbdtHarmoniR7Graense: Max. 60,0\n",
             "dtSbdtHarmoniR4Graense: Max. 0,0\n",
             "dtSbdtHarmoniR5Graense: Min. 25,0\n",
             "dtSbdtHarmoniR9Aktuel: 1,70\n",
             "dtSbdtHarmoniR9Graense: Max. 1,50\n",
             "dtSbdtHarmoniR10Forrige: -\n",
             "dtSbdtHarmoniR11Enhed: ha / 70%\n",
             "lblNote2: kvægbrug 2 [bold]\n",
             "dtSbdtplanteDaekkeR3Graense: Nødv. 5,00 ha\n",
             "dtSbdtOekologiR1Aktuel: 120\n",
             "dtSbdtOekologiR1Forrige: 0\n",
             "dtNavn: Søren Ågård\n",
             "dtPostBy: 5960 Marstal\n",
         })
        EXPECT_THAT(trace, HasSubstr(expected));
    EXPECT_THAT(trace, Not(HasSubstr("Int. overf. stemmer ikke")));
}

// Each row prints one edition from the base with some files replaced, then looks for texts that
// must and must not be in the trace.
TEST_F(KeyfigTest, CasesOfTheData) {
    struct Row {
        const char* what;
        KeyfigEdition edition;
        // Keyed by data set name as Case takes them; an empty map prints the base unchanged, as
        // the row for the 2004 edition does.
        std::map<std::string, std::string> files;
        std::vector<std::string> present;
        // A part of a name is enough to rule out a whole group: "lblNote" fails on any label whose
        // name begins so.
        std::vector<std::string> absent;
    };
    // Both texts stop inside the second record, after the "---" line, so what a row appends
    // belongs to the current period. With "EfterAfgrOverskud=0" appended, 2004 prints 0,00 while
    // 2003 keeps its 1,00.
    const std::string plant = "Aar=2003\nEfterAfgrOverskud=1\n---\nAar=2004\n";
    // The row "harmony area 0" gives Harmoniareal a second time after the 40 here, and expects the
    // ratio to print as 0,00 instead of failing on a division.
    const std::string harmony =
        "Aar=2003\n---\nAar=2004\nDEBesaetning1=80\nFradragDEUdenNKvote=5\nHarmoniTillaeg=10\n"
        "Harmoniareal=40\nMaxDEPrHa=1.5\nDEFradrag=7\nDETillaeg2=3\nDETillaeg1=2\n";
    // Some expected values follow from the row's figures: for "cattle farm 2 code" an area of 40
    // at 70 percent gives the 28,0 of R11Aktuel. A label printed on two lines has two label lines
    // in the trace, which is why the text for lblIntOverf spans both, indent included.
    const std::vector<Row> rows = {
        {"overskud 0",
         KeyfigEdition::From2000,
         {{"Plantedaekke", plant + "EfterAfgrOverskud=0\n"}},
         {"dtSbdtEfterafgroederR5Aktuel: 0,00\n", "dtSbdtEfterafgroederR5Forrige: 1,00\n"},
         {}},
        {"overskud missing",
         KeyfigEdition::From2000,
         {{"Plantedaekke", plant}},
         {"dtSbdtEfterafgroederR5Aktuel: 0,00\n"},
         {}},
        {"exempt current period",
         KeyfigEdition::From2000,
         {{"Plantedaekke",
           plant + "Flag2=1\nEfterAfgrOverskudTidl=3\nArealMedEfterAfgr=2\nEfterAfgrKrav=4\n"}},
         {"dtSbdtEfterafgroederR1Aktuel: Ja\n", "dtSbdtEfterafgroederR2Aktuel: -\n",
          "dtSbdtEfterafgroederR3Aktuel: -\n", "dtSbdtEfterafgroederR4Aktuel: -\n",
          "dtSbdtEfterafgroederR5Aktuel: -\n"},
         {"Krav. ", "Min. 0,00"}},
        {"received beyond the maximum",
         KeyfigEdition::From2000,
         {{"Harmoni", harmony + "HarmoniFradrag=10\n"}},
         {"dtSbdtHarmoniR4Graense: Max. -\n"},
         {}},
        {"harmony area 0",
         KeyfigEdition::From2000,
         {{"Harmoni", harmony + "HarmoniFradrag=15\nHarmoniareal=0\n"}},
         {"dtSbdtHarmoniR9Aktuel: 0,00\n"},
         {}},
        {"cattle farm 2 code",
         KeyfigEdition::From2000,
         {{"Harmoni", harmony + "HarmoniKode=2\nArealRoerGraes=12\nKravKvaegPct=70\n"}},
         {"dtSbdtHarmoniR1Tekst: Driftstype\n", "dtSbdtHarmoniR10Aktuel: 12,0\n",
          "dtSbdtHarmoniR11Aktuel: 28,0\n"},
         {"lblNote", "memNote4"}},
        {"internal quantities differ",
         KeyfigEdition::From2000,
         {{"HusrdyrGdn", "Aar=2003\n---\nAar=2004\nInternModtagetKgN=100\nInternAfsatKgN=90\n"}},
         {"lblIntOverf: Int. overf. [bold]\n    label lblIntOverf: stemmer ikke [bold]\n"},
         {}},
        {"internal quantities missing",
         KeyfigEdition::From2000,
         {{"HusrdyrGdn", "Aar=2003\n---\nAar=2004\n"}},
         {},
         {"lblIntOverf"}},
        {"postcode missing",
         KeyfigEdition::From2000,
         {{"AddresseInfo", "Navn=A\nBy=Marstal\n"}},
         {"dtPostBy: -\n"},
         {}},
        {"the 2004 edition",
         KeyfigEdition::From2004,
         {},
         {"lblSbdtEfterafgroederTitel: Efterafgrøder [bold]\n",
          "dtSbdtEfterafgroederR6Tekst: Efterafgrødeareal i år (efterår 2003 og  2004)\n",
          "dtSbdtEfterafgroederR2Forrige: Ja\n", "dtSbdtEfterafgroederR3Aktuel: 72,5%\n",
          "dtSbdtEfterafgroederR4Aktuel: Ja\n", "dtSbdtEfterafgroederR4Forrige: Nej\n",
          "lblSbdtHektarStoetteTitel: Støtte [bold]\n", "dtSbdtHektarStoetteR9Aktuel: 90,00\n",
          "dtSbdtHektarStoetteR10Graense: Min. 10,00 %\n"},
         {"SbdtplanteDaekke", "konsulenterklæring"}},
    };
    for (const Row& row : rows) {
        // Every row is a kvhost run of its own on a fresh copy, so no row sees another's files;
        // row.what names the failing one.
        const std::string trace = Trace(row.edition, Case(row.files));
        for (const std::string& expected : row.present)
            EXPECT_THAT(trace, HasSubstr(expected)) << row.what;
        for (const std::string& unexpected : row.absent)
            EXPECT_THAT(trace, Not(HasSubstr(unexpected))) << row.what;
    }
}

TEST_F(KeyfigTest, ThePreviewPagesWithTheKeys) {
    // No AssignData comes before the preview: the keys are tried on a form that has been created
    // but given no data sets.
    TNogletalsRapport form(KeyfigEdition::From2004);
    form.CreateForm();
    EXPECT_TRUE(form.PreviewPagesWithKeys());
}

TEST_F(KeyfigTest, BothEditionsPrintWithoutTextOverText) {
    // The findings are compared as text with an empty string, so that a failure prints what
    // overlaps and not just that something does.
    for (const KeyfigEdition edition : {KeyfigEdition::From2000, KeyfigEdition::From2004})
        EXPECT_EQ(report::LayoutFindingsText(report::CheckLayout(Prepared(edition, TestData / "base"))), "");
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using KeyfigStretchedTest = testing::Stretched<KeyfigTest>;

// Runs once for each stretched fixture. The host is made anew for each library because stretching
// rewrites the files in the host's copy. Run itself applies the layout check; ExpectPagesLaidOut
// makes sure there were pages for it to check.
TEST_P(KeyfigStretchedTest, BothEditionsPrintWithoutTextOverText) {
    for (const char* library : {KV_KEYFIG001, KV_KEYFIG005}) {
        SCOPED_TRACE(library);
        testing::ReportHost host(KVHOST, library, TestData / "base");
        host.StretchToTheLongest(GetParam());
        testing::ExpectPagesLaidOut(host.Run("print", host.Folder() / "k.pdf"));
    }
}
// Supplies the parameters; without this line the TEST_P above has no fixtures to run on.
KV_INSTANTIATE_STRETCHED(KeyfigStretchedTest);

// The operation type of the two periods, a name in long wrapped lines, prints as two blocks
// that stand well apart.
TEST_F(KeyfigTest, TheTwoPeriodsOperationTypesStandApart) {
    if (!report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    // With "OneWord" the texts are single words without a blank, as wide as their columns hold,
    // which leaves the least room between the two periods.
    testing::ReportHost host(KVHOST, KV_KEYFIG005, TestData / "base");
    host.StretchToTheLongest(testing::StretchedFixtureNamed("OneWord"));
    const std::vector<kv::report::PdfWord> words =
        testing::PrintedPageWords(host, host.Folder() / "k.pdf", 2);
    // The two words mark off the rows to look at: from the first "Driftstype" down to just above
    // the first "besætning". Both pointers point into words, which must therefore stay unchanged
    // while they are in use.
    const report::PdfWord* head = report::TopmostWord(words, "Driftstype");
    const report::PdfWord* next = report::TopmostWord(words, "besætning");
    // Has to be an ASSERT, since the loop below reads through both pointers.
    ASSERT_TRUE(head && next);
    int pairs = 0;
    for (const report::PdfWord& a : words)
        for (const report::PdfWord& b : words)
            if (&a != head && a.top >= head->top - 1 && a.bottom < next->top && b.left > a.right &&
                std::abs(b.top - a.top) < 1) {
                // Here a and b stand on one line, their tops less than a point apart, with b to
                // the right. The heading word is left out as a, so its distance to the first
                // period is not measured. If a ends at 200 and b begins at 212 the gap is 12 and
                // passes; a gap of 8 or less fails.
                ++pairs;
                EXPECT_GT(b.left - a.right, 8.0) << a.text << " / " << b.text; // points
            }
    // Keeps the test from passing with no pair measured, for instance when the text moves to
    // another page.
    EXPECT_GE(pairs, 3); // the lines of the two periods side by side
}

// A missing set-aside minimum or share prints "-" in its place, as every missing figure of the
// overview, without its unit.
TEST_F(KeyfigTest, AMissingMinimumOrShareOfEvergreenFieldsPrintsADash) {
    testing::ReportHost host(KVHOST, KV_KEYFIG005, TestData / "base");
    // Records count from 0, so 1 is the current period.
    host.SetField("HektarStotte", 1, "UdtagetMin", "");
    const testing::HostRun run = host.Run("print", host.Folder() / "k.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The minimum keeps its "Min." and "ha" around the dash; the share further down prints the
    // dash alone.
    EXPECT_THAT(run.trace, HasSubstr(": Min. - ha\n"));
    // A missing share of evergreen fields prints "-", without its "%".
    host.SetField("Plantedaekke", 1, "PlantedaekkePct", "");
    // The same host runs again, so the set-aside minimum removed above is still missing in this
    // print.
    const testing::HostRun share = host.Run("print", host.Folder() / "k.pdf");
    ASSERT_EQ(share.exitCode, 0) << share.out;
    EXPECT_THAT(share.trace, HasSubstr("label dtSbdtEfterafgroederR3Aktuel: -\n"));
    EXPECT_THAT(share.trace, Not(HasSubstr("-%")));
}

TEST_F(KeyfigTest, APreviewBeforeThePrintLaysOutTheSamePages) {
    // The preview and the print each write a trace of their own in the one kvhost run, so the two
    // can be compared afterwards.
    const fs::path preview = folder_ / "preview.txt", print = folder_ / "print.txt";
    int code = 0;
    const std::string out = RunCommand(
        std::string(KVHOST) + " report " + KV_KEYFIG005 + " preview-print '" + (TestData / "base").string() +
            "' --pdf '" + (folder_ / "k.pdf").string() + "' --close-preview --preview-trace '" +
            preview.string() + "' --trace '" + print.string() + "'",
        code);
    ASSERT_EQ(code, 0) << out;
    std::string first, second;
    ASSERT_EQ(ReadWholeFile(preview, first), 0);
    ASSERT_EQ(ReadWholeFile(print, second), 0);
    // Shows that the preview did lay out bands; two empty traces would also be equal.
    EXPECT_THAT(first, HasSubstr("band SbdtHarmoni "));
    // The two runs may fall on either side of a second (or midnight): the print time is left out.
    const std::regex printTime("    label sd(Dato|Tid): [^\n]*\n");
    // The whole label line goes, line break included, from both traces; every other line has to be
    // the same in both.
    EXPECT_EQ(std::regex_replace(first, printTime, ""), std::regex_replace(second, printTime, ""));
}

TEST_F(KeyfigTest, OnlyTheChosenTopicsPrint) {
    // The replaced file holds one record that sets VisHarmoni and no other topic. The name band
    // prints all the same, but the signature band, which the base prints, does not.
    const std::string trace = Trace(KeyfigEdition::From2000, Case({{"Nogletalsemner", "VisHarmoni=1\n"}}));
    EXPECT_EQ(Bands(trace), (std::vector<std::string>{"SbdtNavn", "SbdtHarmoni"}));
}

// The base property as each edition prints it: every page's text and the first page's picture.
TEST_F(KeyfigTest, ThePrintedPagesMatchTheStoredOnes) {
    const struct {
        const char* library;
        const char* golden;
    } editions[] = {{KV_KEYFIG001, KV_KEYFIG001_GOLDEN}, {KV_KEYFIG005, KV_KEYFIG005_GOLDEN}};
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.library);
        // A new host for each edition, as a host is tied to one library.
        const testing::ReportHost host(KVHOST, edition.library, TestData / "base");
        const testing::StoredPagesResult result =
            testing::CompareWithStoredPages(host, edition.golden, KV_GOLDEN_FAILURES);
        // The skip stands in the test body, where it ends the whole test: without poppler the
        // second edition is not tried either.
        if (result.skipped)
            GTEST_SKIP() << result.message;
        // EXPECT lets the loop go on, so differences in the first edition do not hide those in the
        // second.
        EXPECT_TRUE(result.ok) << result.message;
    }
}

TEST_F(KeyfigTest, AListWithOneRecordEndsThePrintRunWithItsIndexError) {
    // The overview reads two records from a data set, the previous period at index 0 and the
    // current one at index 1. With a single record index 1 does not exist, and the print run ends
    // with exit code 9 and that index in its message.
    const fs::path dir = Case({{"Harmoni", "Aar=2004\n"}});
    const fs::path trace = folder_ / "trace.txt";
    int code = 0;
    const std::string out = RunCommand(std::string(KVHOST) + " report " + KV_KEYFIG001 + " print " +
                                           dir.string() + " --pdf " + (folder_ / "k.pdf").string(),
                                       code);
    EXPECT_EQ(code, 9) << out;
    EXPECT_THAT(out, HasSubstr("List index out of bounds (1)"));

    // An empty map gives a plain copy of the base, from which the topics file is then taken away.
    // This run is refused earlier than the one above, already in SetData, with exit code 6 and
    // index -1.
    const fs::path without = Case({});
    fs::remove(without / "Nogletalsemner.rec");
    const std::string refused =
        RunCommand(std::string(KVHOST) + " report " + KV_KEYFIG005 + " print " + without.string(), code);
    EXPECT_EQ(code, 6) << refused;
    EXPECT_THAT(refused, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
}

// The stored render trace of the 2004 edition, all pages.
TEST_F(KeyfigTest, TheTraceOfTheLaterEditionMatchesTheStoredOne) {
    // Uses the layout made in this process because its print time is fixed; a trace from kvhost
    // would carry the time of the run and differ from the stored one each time.
    const report::GoldenResult result =
        report::CompareWithStoredText(Prepared(KeyfigEdition::From2004, TestData / "base").Trace(),
                                      TestData / "keyfig005-trace.txt", KV_GOLDEN_FAILURES);
    EXPECT_TRUE(result.ok) << result.message;
}

} // namespace
} // namespace kv::reports
