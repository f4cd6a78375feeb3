// The three Skema B1 libraries as the field program drives them, through kvhost: small
// fixtures in a temporary copy of testdata/, figures read off the render trace.
#include "reports/hosttesting/report_host_run.h"

#include "platform/file_bytes.h"
#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using kv::reports::testing::ExpectPagesLaidOut;
using kv::reports::testing::HostRun;
using kv::reports::testing::ReportHost;

std::string Library(const std::string& name) {
    return std::string(KV_REPORTS_DIR) + "/" + name + ".so";
}

// The blocks of the trace that belong to bands of the name, one text per printed band.
std::vector<std::string> Bands(const std::string& trace, const std::string& name) {
    std::vector<std::string> bands;
    size_t at = 0;
    const std::string head = "  band " + name + " ";
    while ((at = trace.find(head, at)) != std::string::npos) {
        size_t end = trace.find("\n  band ", at + 1);
        const size_t page = trace.find("\npage ", at + 1);
        end = std::min(end, page);
        bands.push_back(trace.substr(at, end == std::string::npos ? std::string::npos : end - at + 1));
        at += head.size();
    }
    return bands;
}

class SkemaB1Test : public ::testing::Test {
protected:
    // A run on the fixture folder with some data sets replaced ("" removes one).
    static HostRun Print(const std::string& library, const std::map<std::string, std::string>& files = {},
                         const std::string& command = "print") {
        ReportHost host(KVHOST, Library(library), KV_FIXTURES);
        for (const auto& [request, records] : files)
            host.SetDataSet(request, records);
        return host.Run(command, host.Folder() / "b1.pdf");
    }
};

TEST_F(SkemaB1Test, EachEditionAnswersItsNumberPeriodAndTitle) {
    const struct {
        const char* library;
        const char* validFrom;
        const char* validTo;
    } editions[] = {{"FrmD1001", "2002-08-01", "2003-07-31"},
                    {"FrmD1002", "2003-08-01", "1901-01-01"},
                    {"FrmD1005", "2004-08-01", "1901-01-01"}};
    for (const auto& edition : editions) {
        const HostRun info = ReportHost(KVHOST, Library(edition.library), KV_FIXTURES).Info();
        const int code = info.exitCode;
        const std::string& out = info.out;
        EXPECT_EQ(code, 0) << out;
        EXPECT_THAT(out, HasSubstr(std::string("No: 145\nValidFrom: ") + edition.validFrom + "\nValidTo: " +
                                   edition.validTo + "\nTitle: Skema B1\nDataSet: EjendomInfo\n"))
            << edition.library;
        EXPECT_THAT(
            out, HasSubstr("DataSet: AfsatGdn\nDataSet: OverdragetForbrug\nDataSet: SkemaB1\nParam: SkemaB1\n"
                           "Param: ModtagerListe\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(0,0)\n"));
    }
}

// Ågård takes Gylle from two stores of one name; Bent takes Gylle and, via grazing animals,
// Dybstrøelse; one delivery is left out and one is of the year before.
TEST_F(SkemaB1Test, FrontPageSumsEachPairOnceAndSplitsGrazingDeliveries) {
    const HostRun run = Print("FrmD1005");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto lines = Bands(run.trace, "sdtlForsideLagre");
    ASSERT_EQ(lines.size(), 3u) << run.trace;
    EXPECT_THAT(lines[0], HasSubstr("lblModtager: Bent Hansen\n"));
    EXPECT_THAT(lines[0], HasSubstr("lblViaGraes:  Nej \n    label lblUdnyttelse: 75\n    label lblKgN: 100\n"
                                    "    label lblDE: 0,5\n"));
    // Bent's Dybstrøelse came only via grazing animals: its one line is the " Ja " line, under his name.
    EXPECT_THAT(lines[1], HasSubstr("lblModtager: Bent Hansen\n"));
    EXPECT_THAT(lines[1],
                HasSubstr("lblGdnType: Dybstrøelse\n    label lblViaGraes:  Ja \n"
                          "    label lblUdnyttelse: \n    label lblKgN: 60\n    label lblDE: 0,0\n"));
    EXPECT_THAT(lines[2], HasSubstr("lblModtager: Ågård I/S\n"));
    EXPECT_THAT(lines[2], HasSubstr("lblGdnType: Gylle\n"));
    EXPECT_THAT(lines[2], HasSubstr("lblKgN: 700\n    label lblDE: 3,0\n"));
    EXPECT_TRUE(Bands(run.trace, "chbForsideViaGraes").empty());
    const auto footer = Bands(run.trace, "FooterForsideLagre");
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_THAT(footer[0], HasSubstr("lblSumKgN: 860 [bold]\n    label lblSumDE: 3,5 [bold]\n"));
    EXPECT_THAT(Bands(run.trace, "chbForsideNoter").at(0), HasSubstr("anføres et Ja i kolonne 159."));
    EXPECT_THAT(run.trace, HasSubstr("lblSENrTekst: CVR_nr:\n"));
    EXPECT_THAT(run.trace, Not(HasSubstr("shpOphoer")));
    // Nothing of the omitted delivery or of the other year.
    EXPECT_THAT(run.trace, Not(HasSubstr("999")));
    EXPECT_THAT(run.trace, Not(HasSubstr("4.440")));
}

// A recipient whose deliveries all came via grazing animals, after one whose pair had both kinds:
// every line stands under its own recipient's name, and the totals keep every line.
TEST_F(SkemaB1Test, AGrazingOnlyRecipientsLineCarriesItsOwnName) {
    ReportHost host(KVHOST, Library("FrmD1005"), KV_FIXTURES);
    std::string deliveries;
    ASSERT_EQ(kv::ReadWholeFile(host.Folder() / "AfsatGdn.rec", deliveries), 0);
    deliveries +=
        "---\nAar=2005\nDato=2004-11-02\nLagerNr=1\nTons=20\nKgNPrTon=6.05\nDE=1\nViaGraessendeDyr=1\n"
        "ModtagerNoegle=C\nModtagerNavn=Carl Dam\nModtagerPostNr=7400\nModtagerBy=Herning\n";
    host.SetDataSet("AfsatGdn", deliveries);
    const HostRun run = host.Run("print", host.Folder() / "b1.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto lines = Bands(run.trace, "sdtlForsideLagre");
    ASSERT_EQ(lines.size(), 4u) << run.trace;
    const auto carl = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("lblKgN: 121\n") != std::string::npos;
    });
    ASSERT_NE(carl, lines.end()) << run.trace;
    EXPECT_THAT(*carl, HasSubstr("lblModtager: Carl Dam\n"));
    EXPECT_THAT(*carl, HasSubstr("lblViaGraes:  Ja \n"));
    EXPECT_TRUE(Bands(run.trace, "chbForsideViaGraes").empty());
    const auto footer = Bands(run.trace, "FooterForsideLagre");
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_THAT(footer[0], HasSubstr("lblSumKgN: 981 [bold]\n    label lblSumDE: 4,5 [bold]\n"));
    ExpectPagesLaidOut(run);
}

// A recipient's address lines close up under the name, however many are empty: the town never
// stands nearer the next recipient's name than its own.
TEST_F(SkemaB1Test, TheTownStandsUnderItsOwnRecipientsName) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    ReportHost host(KVHOST, Library("FrmD1005"), KV_FIXTURES);
    std::string deliveries;
    ASSERT_EQ(kv::ReadWholeFile(host.Folder() / "AfsatGdn.rec", deliveries), 0);
    deliveries += "---\nAar=2005\nDato=2004-11-02\nLagerNr=1\nTons=20\nKgNPrTon=6.05\nDE=1\n"
                  "ModtagerNoegle=C\nModtagerNavn=Carl Dam\nModtagerPostNr=7400\nModtagerBy=Herning\n";
    host.SetDataSet("AfsatGdn", deliveries);
    const std::vector<kv::report::PdfWord> words =
        kv::reports::testing::PrintedPageWords(host, host.Folder() / "b1.pdf", 1);
    const kv::report::PdfWord* name = kv::report::TopmostWord(words, "Carl");
    const kv::report::PdfWord* town = kv::report::TopmostWord(words, "Herning");
    const kv::report::PdfWord* next = kv::report::TopmostWord(words, "Ågård");
    ASSERT_TRUE(name && town && next);
    EXPECT_LT(town->top - name->bottom, 2.0); // points: the line right under the name
    EXPECT_LT(town->top - name->top, next->top - town->top);
}

// A receipt's column heads stand apart: the via-grazing head does not run into the wide
// utilisation head beside it.
TEST_F(SkemaB1Test, TheReceiptsHeadsStandApart) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    ReportHost host(KVHOST, Library("FrmD1005"), KV_FIXTURES);
    const std::vector<kv::report::PdfWord> words =
        kv::reports::testing::PrintedPageWords(host, host.Folder() / "b1.pdf", 2);
    const kv::report::PdfWord* via = kv::report::TopmostWord(words, "overf.");
    const kv::report::PdfWord* utilisation = kv::report::TopmostWord(words, "Kvælstofudnyttelse");
    ASSERT_TRUE(via && utilisation);
    EXPECT_GT(utilisation->left - via->right, 6.0); // points: three blanks of the heads' type
}

// Front-page lines that run onto another page stand under the column heads there too.
TEST_F(SkemaB1Test, FrontPageContinuesUnderItsColumnHeads) {
    ReportHost host(KVHOST, Library("FrmD1005"), KV_FIXTURES);
    std::string deliveries;
    for (int i = 0; i < 25; ++i)
        deliveries += std::string(i > 0 ? "---\n" : "") +
                      "Aar=2005\nDato=2004-09-01\nLagerNr=1\nTons=10\nKgNPrTon=5\n"
                      "DE=1\nModtagerNoegle=K" +
                      std::to_string(i) + "\nModtagerNavn=Modtager " + std::to_string(i + 1) +
                      "\nModtagerAdresse1=Vej " + std::to_string(i + 1) +
                      "\nModtagerPostNr=7500\nModtagerBy=Holstebro\n";
    host.SetDataSet("AfsatGdn", deliveries);
    const HostRun run = host.Run("print", host.Folder() / "b1.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Bands(run.trace, "sdtlForsideLagre").size(), 25u);
    const auto continued = Bands(run.trace, "chbForsideKolonner");
    ASSERT_FALSE(continued.empty()) << run.trace;
    EXPECT_THAT(continued[0], HasSubstr("lblKolModtager1: Modtager [bold]\n"));
    // The heads stand on the front page's continuation pages only, not before the receipts.
    const size_t receipts = run.trace.find("band grpAdresser ");
    ASSERT_NE(receipts, std::string::npos);
    EXPECT_EQ(run.trace.find("band chbForsideKolonner", receipts), std::string::npos);
    // The sum stands on a page with lines of the list, or under the heads repeated.
    const size_t sum = run.trace.find("  band FooterForsideLagre ");
    ASSERT_NE(sum, std::string::npos);
    const size_t page = run.trace.rfind("\npage ", sum);
    ASSERT_NE(page, std::string::npos);
    const std::string sumPage = run.trace.substr(page, sum - page);
    EXPECT_THAT(sumPage, HasSubstr("  band sdtlForsideLagre ")) << sumPage;
    ExpectPagesLaidOut(run);
}

TEST_F(SkemaB1Test, EveryEditionPrintsWithoutTextOverText) {
    for (const char* library : {"FrmD1001", "FrmD1002", "FrmD1005"}) {
        SCOPED_TRACE(library);
        ExpectPagesLaidOut(Print(library));
    }
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using SkemaB1StretchedTest = kv::reports::testing::Stretched<SkemaB1Test>;

TEST_P(SkemaB1StretchedTest, EveryEditionPrintsWithoutTextOverText) {
    for (const char* library : {"FrmD1001", "FrmD1002", "FrmD1005"}) {
        SCOPED_TRACE(library);
        ReportHost host(KVHOST, Library(library), KV_FIXTURES);
        host.StretchToTheLongest(GetParam());
        ExpectPagesLaidOut(host.Run("print", host.Folder() / "b1.pdf"));
    }
}
KV_INSTANTIATE_STRETCHED(SkemaB1StretchedTest);

TEST_F(SkemaB1Test, ReceiptsAndDetailsStartAPagePerRecipient) {
    const HostRun run = Print("FrmD1005");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.trace, HasSubstr("page 5\n"));
    EXPECT_THAT(run.trace, Not(HasSubstr("page 6\n")));
    const auto receipts = Bands(run.trace, "grpAdresser");
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_THAT(receipts[0], HasSubstr("lblModtagerNavn: Bent Hansen\n"));
    EXPECT_THAT(receipts[1], HasSubstr("lblModtagerNavn: Ågård I/S\n"));
    const auto lines = Bands(run.trace, "sdtlLeverencer");
    ASSERT_EQ(lines.size(), 4u);
    // Via grazing: " Ja " and no utilisation.
    EXPECT_THAT(lines[1], HasSubstr("lblViaGraes:  Ja \n    label lblUdnyttelse: \n    label lblKgN: 60\n"));
    // Store code 99: no utilisation on the receipt, its value on the detail line.
    EXPECT_THAT(lines[3], HasSubstr("lblUdnyttelse: \n    label lblKgN: 200\n"));
    const auto totals = Bands(run.trace, "FooterLeverencer");
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_THAT(totals[0], HasSubstr("lblSumKgN: 160 [bold]\n    label lblSumDE: 0,5 [bold]\n"));
    EXPECT_THAT(totals[1], HasSubstr("lblSumKgN: 700 [bold]\n    label lblSumDE: 3,0 [bold]\n"));

    const auto details = Bands(run.trace, "sdtlOverforsler");
    ASSERT_EQ(details.size(), 4u);
    EXPECT_THAT(details[1], HasSubstr("lblDato: 01-11-2004\n    label lblFraLager: Dybstrøelse\n"));
    EXPECT_THAT(details[1], HasSubstr("lblKgNPrDE: 0\n")); // DE 0
    EXPECT_THAT(details[3],
                HasSubstr("lblFraLager: Gylle\n    label lblOekologisk: Ja\n    label lblTon: 50,00\n"
                          "    label lblKrav: 60\n    label lblKgNPrDE: 200\n"));
    const auto detailTotals = Bands(run.trace, "FooterOverforsler");
    ASSERT_EQ(detailTotals.size(), 2u);
    EXPECT_THAT(detailTotals[1], HasSubstr("lblSumKgN: 700 [bold]\n    label lblSumDE: 3,0 [bold]\n"));
}

// The list of printed pairs is emptied after a preview: the print that follows on the same
// data prints every front-page line again.
TEST_F(SkemaB1Test, PrintAfterPreviewGivesTheSameReport) {
    const std::pair<const char*, size_t> editions[] = {{"FrmD1002", 3}, {"FrmD1005", 3}};
    for (const auto& [library, lines] : editions) {
        const HostRun run = Print(library, {}, "preview-print");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        ASSERT_FALSE(run.previewTrace.empty()) << library;
        EXPECT_EQ(Bands(run.trace, "sdtlForsideLagre").size(), lines) << library;
        EXPECT_EQ(run.previewTrace, run.trace) << library;
    }
}

TEST_F(SkemaB1Test, OlderEditionsDifferAsTheirFormsDo) {
    const std::string noStore =
        "Aar=2005\nLagerNr=7\nTons=1\nKgNPrTon=3\nDE=1\nModtagerNoegle=C\nModtagerNavn=Carl\n";
    {
        const HostRun run = Print("FrmD1002", {{"AfsatGdn", noStore}});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(run.trace, HasSubstr("lblSENrTekst: SE_nr:\n"));
        EXPECT_THAT(run.trace, HasSubstr("label lblOphoer: Denne rubrik udfyldes kun ved ophør [bold]\n"));
        EXPECT_THAT(run.trace, Not(HasSubstr("lblViaGraes")));
        ASSERT_EQ(Bands(run.trace, "sdtlLeverencer").size(), 1u);
        EXPECT_THAT(Bands(run.trace, "sdtlLeverencer")[0], HasSubstr("lblGdnType: \n"));
        EXPECT_THAT(Bands(run.trace, "sdtlOverforsler")[0], HasSubstr("lblFraLager: XXXX\n"));
    }
    {
        const HostRun run = Print("FrmD1001", {{"AfsatGdn", noStore}});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_THAT(Bands(run.trace, "sdtlLeverencer")[0], HasSubstr("lblGdnType: XXXX\n"));
        EXPECT_THAT(run.trace, HasSubstr("label lblOphoer: Udfyldes kun ved ophør [bold]\n"));
        EXPECT_THAT(run.trace, HasSubstr("(164)"));
        // The 2002/03 form's CPR field is disabled, and a disabled field does not print.
        EXPECT_THAT(run.trace, Not(HasSubstr("CPR")));
    }
    {
        // 2002/03 reads no omission flags, prints no utilisation, and sums each pair once.
        const HostRun run = Print("FrmD1001");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto lines = Bands(run.trace, "sdtlForsideLagre");
        ASSERT_EQ(lines.size(), 3u) << run.trace;
        EXPECT_THAT(lines[0], HasSubstr("lblUdnyttelse: \n    label lblKgN: 5.095\n    label lblDE: 9,5\n"));
        EXPECT_THAT(lines[1], HasSubstr("lblGdnType: Dybstrøelse\n"));
        EXPECT_THAT(lines[2], HasSubstr("lblKgN: 700\n"));
        EXPECT_THAT(Bands(run.trace, "sdtlLeverencer")[0], HasSubstr("lblUdnyttelse: \n"));
    }
}

TEST_F(SkemaB1Test, TotalsOfMissingTonnesAndTheSectionSwitches) {
    const std::string noTonnes =
        "Aar=2005\nLagerNr=1\nKgNPrTon=3\nDE=1\nModtagerNoegle=C\nModtagerNavn=Carl\n---\n"
        "Aar=2005\nLagerNr=3\nKgNPrTon=3\nDE=2\nModtagerNoegle=C\nModtagerNavn=Carl\n";
    const HostRun run = Print("FrmD1002", {{"AfsatGdn", noTonnes}});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(Bands(run.trace, "FooterLeverencer")[0],
                HasSubstr("lblSumKgN: - [bold]\n    label lblSumDE: 3,0 [bold]\n"));
    EXPECT_THAT(Bands(run.trace, "FooterOverforsler")[0],
                HasSubstr("lblSumKgN: - [bold]\n    label lblSumDE: 3,0 [bold]\n"));

    const HostRun details = Print("FrmD1005", {{"SkemaB1", "UdskrivDetaljer=1\n"}});
    ASSERT_EQ(details.exitCode, 0) << details.out;
    EXPECT_TRUE(Bands(details.trace, "grpForsideLagre").empty());
    EXPECT_TRUE(Bands(details.trace, "grpAdresser").empty());
    EXPECT_EQ(Bands(details.trace, "grpAdresser2").size(), 2u);
    EXPECT_THAT(details.trace, HasSubstr("page 2\n"));
    EXPECT_THAT(details.trace, Not(HasSubstr("page 3\n")));
}

TEST_F(SkemaB1Test, RefusesWithoutAnEligibleDeliveryOrADataSet) {
    const std::string leftOut =
        "Aar=2005\nLagerNr=1\nTons=1\nUdeladt1=1\n---\nAar=2005\nLagerNr=1\nTons=1\nUdeladt2=1\n"
        "---\nAar=2004\nLagerNr=1\nTons=1\n";
    const HostRun none = Print("FrmD1002", {{"AfsatGdn", leftOut}});
    EXPECT_EQ(none.exitCode, 52);
    EXPECT_THAT(none.out, HasSubstr("Print gav fejl 52: No data to print"));
    const HostRun preview = Print("FrmD1005", {{"AfsatGdn", leftOut}}, "preview");
    EXPECT_THAT(preview.out, HasSubstr("Preview gav fejl 52: No data to print"));

    const HostRun missing = Print("FrmD1005", {{"Husrdyrhold", ""}});
    EXPECT_EQ(missing.exitCode, 6);
    EXPECT_THAT(missing.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
    const HostRun noPeriod = Print("FrmD1005", {{"Periode", "# tom\n"}});
    EXPECT_EQ(noPeriod.exitCode, 9);
    EXPECT_THAT(noPeriod.out, HasSubstr("Print gav fejl 9: List index out of bounds (0)"));
}

// Each library's first page as the fixture prints it to PDF.
TEST(SkemaB1TestGolden, TheFirstPageMatchesTheStoredPage) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const std::filesystem::path golden = KV_GOLDEN_DIR;
    for (const char* library : {"FrmD1001", "FrmD1002", "FrmD1005"}) {
        ReportHost host(KVHOST, Library(library), KV_FIXTURES);
        const auto pdf = host.Folder().parent_path() / "side.pdf";
        const HostRun run = host.Run("print", pdf);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto text = kv::report::CompareWithStoredText(kv::report::PdfPageText(pdf, 1),
                                                            golden / (std::string(library) + "-page-1.txt"),
                                                            KV_GOLDEN_FAILURES);
        EXPECT_TRUE(text.ok) << library << ": " << text.message;
    }
}

} // namespace
