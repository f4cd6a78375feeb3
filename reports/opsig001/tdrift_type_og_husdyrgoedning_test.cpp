// Opsig001 through kvhost: herd, harmony figures, received and delivered manure and analyses.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kv::reports::testing::AllPrinted;
using kv::reports::testing::Count;
using kv::reports::testing::ExpectFirstStoredPage;
using kv::reports::testing::HostRun;
using kv::reports::testing::Printed;
using kv::reports::testing::ReportHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// GoogleTest builds a new fixture object for each test, so each one changes data sets on its own
// host_ before it runs the report. Most tests then read the run's trace; a few read the finished
// PDF instead.
class OperationTypeTest : public ::testing::Test {
protected:
    HostRun PrintRun() { return host_.Run("print", host_.Folder() / "driftstype.pdf"); }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

TEST_F(OperationTypeTest, PrintsWithoutTextOverText) {
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using OperationTypeStretchedTest = kv::reports::testing::Stretched<OperationTypeTest>;

TEST_P(OperationTypeStretchedTest, PrintsWithoutTextOverText) {
    // The data must be stretched before the run, since PrintRun prints whatever the host holds at
    // that moment.
    host_.StretchToTheLongest(GetParam());
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}
// Without this instantiation the parameterised test above has no values to run with.
KV_INSTANTIATE_STRETCHED(OperationTypeStretchedTest);

TEST_F(OperationTypeTest, InfoAnswersNumberPeriodTitleAndRequests) {
    const HostRun info = host_.Info();
    EXPECT_EQ(info.exitCode, 0) << info.out;
    // Compares the whole output, so the data set lines also pin the order of Requests, which
    // AssignData depends on.
    EXPECT_EQ(info.out,
              "No: 160\nValidFrom: 2002-08-01\nValidTo: 1901-01-01\nTitle: Driftstype og Husdyrgødning\n"
              "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: Husrdyrhold\n"
              "DataSet: Harmoni\nDataSet: Arealsum\nDataSet: AfsatGdn\nDataSet: HusdyrGdnHaend\n"
              "DataSet: NavneListe\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n");
}

// The second cow line shares its holding number; horses (group 6) carry no DE; last year's
// heifers stay out.
TEST_F(OperationTypeTest, HerdCountsEachHoldingOnceInItsGroup) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2004/2005");
    // Horses, cows, pigs: the lines come sorted by animal name, not by count or group. Four lines
    // here would mean that the repeated holding number was no longer skipped.
    EXPECT_THAT(AllPrinted(run.trace, "lblAntalDyr"), ElementsAre("2", "100", "1.000"));
    // The two blanks at the end are the separator before the second qualifier and the blank its
    // empty figure prints.
    EXPECT_EQ(AllPrinted(run.trace, "lblDyreart")[1],
              "Malkekøer kg mælk 8.000  "); // a blank after the caption
    EXPECT_THAT(AllPrinted(run.trace, "lblDEKvaeg"), ElementsAre("", "120,0", ""));
    EXPECT_THAT(AllPrinted(run.trace, "lblDESvin"), ElementsAre("", "", "30,5"));
    EXPECT_EQ(Printed(run.trace, "lblIAltKvaeg"), "120,0 [bold]");
    // A group nobody added to prints one blank, not 0,0; the second blank belongs to the bold mark
    // of the trace.
    EXPECT_EQ(Printed(run.trace, "lblIAltAndre"), "  [bold]");
    // 120,0 for cattle plus 30,5 for pigs; the horses add nothing.
    EXPECT_EQ(Printed(run.trace, "lblIAltDE"), "150,5 [bold]");
    EXPECT_THAT(run.trace, Not(HasSubstr("777")));
}

// The herd's livestock units in all stand beside "I alt", left of the per-cent on grass, which a
// reader would otherwise read them as.
TEST_F(OperationTypeTest, TheHerdsUnitsInAllStandClearOfThePerCentOnGrass) {
    // The positions are read back from the PDF with external tools, so the test is skipped, not
    // failed, where they are absent.
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const std::vector<kv::report::PdfWord> words =
        kv::reports::testing::PrintedPageWords(host_, host_.Folder() / "driftstype.pdf", 1);
    // The same figure prints again further down as the herd's animal units in the harmony block,
    // so the topmost one is needed to get the herd footer's.
    const kv::report::PdfWord* total = kv::report::TopmostWord(words, "150,5");
    const kv::report::PdfWord* perCent = kv::report::TopmostWord(words, "græs");
    const kv::report::PdfWord* cows = kv::report::TopmostWord(words, "Kvæg/får/geder");
    // The words are looked up by text and may be null; this must stop the test before the
    // comparisons below dereference them.
    ASSERT_TRUE(total && perCent && cows);
    EXPECT_LT(total->right, perCent->left);
    EXPECT_LT(total->right, cows->left);
}

// The footer names the property in full, however long its number: the number identifies the
// page's property, and a cut number names none.
TEST_F(OperationTypeTest, TheFooterNamesTheWholePropertyNumber) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const std::string number = "123456789012345678901234567890"; // the field's 30 characters
    // Changes the field of the first record, the one the page footer's handler reads.
    host_.SetField("EjendomInfo", 0, "Ejendom", number);
    const auto pdf = host_.Folder() / "driftstype.pdf";
    ASSERT_EQ(host_.Run("print", pdf).exitCode, 0);
    EXPECT_THAT(kv::report::PdfPageText(pdf, 1), HasSubstr("Ejendom : " + number + " "));
}

// With every optional figure missing, the harmony block prints no unit and no limit's caption
// without its figure.
TEST_F(OperationTypeTest, AMissingFigurePrintsNoUnitOrLimitCaption) {
    host_.StretchToTheLongest(kv::reports::testing::StretchedFixtureNamed("EmptyOptional"));
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // A missing figure prints as a single blank, not as an empty string, so the check is for
    // nothing but blanks.
    const auto blank = [&run](const std::string& label) {
        return Printed(run.trace, label).find_first_not_of(' ') == std::string::npos;
    };
    int blanks = 0;
    for (const char* name : {"DEBesaetning", "Fradrag", "Modtaget", "Afsat", "Lagerforskydning", "Forbrugt",
                             "Produceret", "ArealIAlt", "Harmoniareal", "IkkeTilRaadighed"}) {
        // Some of the figures may still print with this data. Their units are rightly there, so
        // only the blank ones are checked.
        if (!blank(std::string("lbl") + name))
            continue;
        ++blanks;
        EXPECT_TRUE(blank(std::string("lblEnhed") + name))
            << Printed(run.trace, std::string("lblEnhed") + name);
    }
    // Keeps the loop from passing without having checked anything, should the figures stop being
    // blank.
    EXPECT_GE(blanks, 5);
    for (const char* limit : {"lblMaxModtaget", "lblMinAfsat", "lblMaxDE"})
        EXPECT_TRUE(blank(limit)) << Printed(run.trace, limit);
    // The advice adds its unit in a different way from the rows above, so it needs a check of its
    // own.
    EXPECT_THAT(Printed(run.trace, "lblRaadDE"), Not(HasSubstr("DE")));
}

TEST_F(OperationTypeTest, HarmonyFiguresComeFromTheCurrentYearsRecords) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblDriftstypeTekst"), "Ejendommens driftstype (2)");
    EXPECT_THAT(run.trace, HasSubstr("label lblNote2: (2) Du har valgt"));
    EXPECT_EQ(Printed(run.trace, "lblDEBesaetning"), "150,5");
    EXPECT_EQ(Printed(run.trace, "lblLagerforskydning"), "2,0"); // (4 - 1) - 1
    EXPECT_EQ(Printed(run.trace, "lblForbrugt"), "133,5");       // 150,5 - 5 + 10 - 20 - 2
    // 145,5 + 10 - 20. Unlike the consumption above, this figure leaves the stock change out.
    EXPECT_EQ(Printed(run.trace, "lblProduceret"), "135,5");
    // 140 - (145,5 - 20): the deliveries make room, and what was received is not counted.
    EXPECT_EQ(Printed(run.trace, "lblMaxModtaget"), "Max. 14,5");
    // 145,5 + 10 - 140: the received manure counts here, and the deliveries do not.
    EXPECT_EQ(Printed(run.trace, "lblMinAfsat"), "Min. 15,5");
    EXPECT_EQ(Printed(run.trace, "lblMaxDE"), "Max. 140,0");
    EXPECT_EQ(Printed(run.trace, "lblArealIAlt"), "120,0");
    // 120 in all less the 100 that may be spread on; 100 ha at 1,4 is also where the maximum of
    // 140 comes from.
    EXPECT_EQ(Printed(run.trace, "lblIkkeTilRaadighed"), "20,0");
    // 140 - 145,5 is -5,5, printed without its sign because the text already says that the units
    // must be delivered.
    EXPECT_EQ(Printed(run.trace, "lblRaadDE"), "5,5 DE [bold]");
    EXPECT_THAT(Printed(run.trace, "lblRaad"), HasSubstr("Der skal afsættes dyreenheder"));
}

// Maximum DE 140 against 145,5 - 5,5: room for 0,0 DE; code 2 hides note (2); no stock change.
TEST_F(OperationTypeTest, EqualMaximumMayReceiveNothingAndOtherCodesHideTheNote) {
    // The report reads the second record, so the one for 2004 is needed as a filler ahead of the
    // values under test.
    host_.SetDataSet("Harmoni", "Aar=2004\n---\nAar=2005\nDEBesaetning1=145.5\nFradragDEUdenNKvote=5.5\n"
                                "Harmoniareal=100\nMaxDEPrHa=1.4\nHarmoniKode=2\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(Printed(run.trace, "lblRaad"), HasSubstr("Der kan modtages dyreenheder"));
    EXPECT_EQ(Printed(run.trace, "lblRaadDE"), "0,0 DE [bold]");
    EXPECT_EQ(Printed(run.trace, "lblDriftstypeTekst"), "Ejendommens driftstype");
    EXPECT_THAT(run.trace, Not(HasSubstr("lblNote2")));
    // The three stock fields are not given, so the change is missing and prints blank rather than
    // 0,0.
    EXPECT_EQ(Printed(run.trace, "lblLagerforskydning"), " ");
    // 145,5 - 5,5, with the received, delivered and stock figures missing and leaving the result
    // as it is.
    EXPECT_EQ(Printed(run.trace, "lblForbrugt"), "140,0");
}

// The delivery counts negative, so the totals are received net of delivered.
TEST_F(OperationTypeTest, ReceivedAndDeliveredManureAndTheUsedAnalyses) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblHaendelse"), ElementsAre("Modtaget", "Afgivet"));
    // The second line's partner is not found, which gives an empty cell and no error.
    EXPECT_THAT(AllPrinted(run.trace, "lblFraTil"), ElementsAre("Ågård I/S", ""));
    EXPECT_THAT(AllPrinted(run.trace, "lblKgN"), ElementsAre("250", "-500"));
    EXPECT_THAT(AllPrinted(run.trace, "lblDE"), ElementsAre("1,5", "-2,0"));
    // 250 received less 500 delivered.
    EXPECT_EQ(Printed(run.trace, "lblIAltKgN"), "-250 [bold]");
    EXPECT_THAT(run.trace, Not(HasSubstr("5.555")));
    // "JA" is not "J".
    EXPECT_THAT(AllPrinted(run.trace, "lblLager"), ElementsAre("Gyllebeholder"));
    EXPECT_EQ(Printed(run.trace, "lblTotalN"), "5,10");
    EXPECT_EQ(Printed(run.trace, "lblKommentar"), "Prøve ved omrøring");
}

// Each page's trace, from its "page N" line to the next.
std::vector<std::string> Pages(const std::string& trace) {
    std::vector<std::string> pages;
    // Starts at the first page's line, so any output before it is dropped; a trace without that
    // line gives no pages at all.
    for (size_t at = trace.find("page 1\n"); at != std::string::npos;) {
        const size_t next = trace.find("\npage ", at + 1);
        // The slice keeps the newline that ends the page, and the next one starts right after it,
        // at the word "page".
        pages.push_back(trace.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
        at = next == std::string::npos ? next : next + 1;
    }
    return pages;
}

// A list that runs onto another page stands under its column heads there too; a page its lines do
// not reach has no such heads.
TEST_F(OperationTypeTest, AListContinuedOnANewPageRepeatsItsHeads) {
    std::string records;
    // Both lists are made long enough to cross a page break; the counters at the end confirm that
    // each one did. The records differ only by kind, so the one data set feeds both sections.
    for (int i = 0; i < 45; ++i)
        records += "Aar=2005\nHaendelsesType=1\nDato=2004-09-01\nMaengde=50\nGoedningsTekst=Gylle\nKgN=250\n"
                   "HaendelseDE=1.5\nPartnerNr=1\n---\n";
    for (int i = 0; i < 60; ++i)
        records += "Aar=2005\nHaendelsesType=6\nLagerTekst=Gyllebeholder\nAnalyseType=Fuld\n"
                   "AnalyseDato=2004-08-20\nAnalyseBrugt=J\nKgN=5.1\n---\n";
    host_.SetDataSet("HusdyrGdnHaend", records);
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::vector<std::string> pages = Pages(run.trace);
    ASSERT_GE(pages.size(), 3u) << run.trace;
    int eventsContinued = 0, analysesContinued = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string& page = pages[p];
        const bool eventLines = page.find("band sdtlModtagetAfsat") != std::string::npos;
        const bool analysisLines = page.find("band sdtlAnalyse") != std::string::npos;
        const bool eventHeads = page.find("band chbModtagetOgAfsatKolonner") != std::string::npos;
        const bool analysisHeads = page.find("band chbAnalyserKolonner") != std::string::npos;
        const bool eventsBegin = page.find("band grpModtagetOgAfsat") != std::string::npos;
        const bool analysesBegin = page.find("band grpAnalyser") != std::string::npos;
        // The heads stand once on each page a list's lines reach: at its beginning or repeated.
        EXPECT_EQ(eventHeads, eventLines && !eventsBegin) << "page " << p + 1 << "\n" << page;
        // An equality, not an implication: it fails both when heads are missing on a continued
        // page and when they appear on a page without lines of the list.
        EXPECT_EQ(analysisHeads, analysisLines && !analysesBegin) << "page " << p + 1 << "\n" << page;
        if (eventHeads) {
            ++eventsContinued;
            EXPECT_THAT(page, HasSubstr("label lblKolDato: Dato [bold]\n"));
            // Being present is not enough; the repeated heads must come before the first line of
            // the list on that page.
            EXPECT_LT(page.find("band chbModtagetOgAfsatKolonner"), page.find("band sdtlModtagetAfsat"));
        }
        analysesContinued += analysisHeads;
    }
    // Without a continued page the comparisons in the loop would hold trivially.
    EXPECT_GT(eventsContinued, 0);
    EXPECT_GT(analysesContinued, 0);
    kv::reports::testing::ExpectPagesLaidOut(run);
}

TEST_F(OperationTypeTest, EmptySectionsEachPrintTheirOneLine) {
    // The only holding is from 2004, while the plan year is 2005, so the herd section finds no
    // match.
    host_.SetDataSet("Husrdyrhold", "Aar=2004\nHoldNr=1\nAntalDE=5\nDyreGruppe=1\n");
    // One record fails on the lower-case j, the other on Udeladt=1; each section thus has records
    // of its kind but none that passes.
    host_.SetDataSet("HusdyrGdnHaend", "Aar=2005\nHaendelsesType=6\nAnalyseBrugt=j\n---\n"
                                       "Aar=2005\nHaendelsesType=1\nUdeladt=1\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblDyreart"), ElementsAre("Ingen husdyrhold"));
    EXPECT_EQ(Printed(run.trace, "lblIAltDE"), "  [bold]");
    EXPECT_THAT(AllPrinted(run.trace, "lblGoedningstype"),
                ElementsAre("Intet modtaget eller afsat organisk gødning"));
    // Counts the text over the whole trace: the line must come once and not again each time the
    // section asks for more.
    EXPECT_EQ(Count(run.trace, "Ingen analyser"), 1u);
}

TEST_F(OperationTypeTest, BadInputFailsWithTheListsIndexText) {
    // A second host, so that the emptied data set does not disturb the one used further down.
    ReportHost missing{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    missing.SetDataSet("AfsatGdn", "");
    const HostRun run = missing.Run("print");
    // This fails while the data sets are being bound, before any printing, hence 6 and not the 9
    // expected below.
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
    // One record is accepted when the data is bound; the error comes only when the harmony band
    // asks for index 1 during the print.
    host_.SetDataSet("Harmoni", "Aar=2005\n");
    const HostRun oneYear = PrintRun();
    EXPECT_EQ(oneYear.exitCode, 9);
    EXPECT_THAT(oneYear.out, HasSubstr("Print gav fejl 9: List index out of bounds (1)"));
}

// Both passes must start from the same state. If eventsKgN_ were not reset, for instance, the
// print would show -500 where the preview showed -250.
TEST_F(OperationTypeTest, PrintAfterPreviewGivesTheSameReport) {
    const HostRun run = host_.Run("preview-print", host_.Folder() / "driftstype.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblAntalDyr"), AllPrinted(run.trace, "lblAntalDyr"));
    EXPECT_EQ(Printed(run.previewTrace, "lblIAltKgN"), Printed(run.trace, "lblIAltKgN"));
    EXPECT_EQ(Printed(run.previewTrace, "lblRaadDE"), Printed(run.trace, "lblRaadDE"));
}

// The first page as the fixture prints it to PDF.
TEST_F(OperationTypeTest, TheFirstPageMatchesTheStoredPage) {
    ExpectFirstStoredPage(host_, "driftstype.pdf", KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
