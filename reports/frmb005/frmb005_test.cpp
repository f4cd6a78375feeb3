// FrmB005 through kvhost: the figures of Skema B 2004/05 beside their rubric numbers, with the
// missing-value arithmetic of the form.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace kv::reports::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FrmB005Test : public ::testing::Test {
protected:
    HostRun Print() {
        HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// Row texts and footnotes that need two lines take them; the rows below move down.
TEST_F(FrmB005Test, PrintsWithoutTextOverText) {
    // Footnotes 2 and 26 end where their second lines carry on: no words print twice.
    const HostRun notes = Print();
    EXPECT_EQ(Count(notes.trace, "husdyrgødning ikke kan eller må udbringes."), 1u);
    EXPECT_EQ(Count(notes.trace, "ellers skal oplysningerne overføres fra skema A, rubrik o."), 1u);
    ExpectPagesLaidOut(notes);
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FrmB005StretchedTest = kv::reports::testing::Stretched<FrmB005Test>;

TEST_P(FrmB005StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FrmB005StretchedTest);

// The widest town after its postcode is cut at its column and stands clear of the cessation
// box beside the address.
TEST_F(FrmB005Test, TheAddressStandsClearOfTheCessationBox) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    host_.StretchToTheLongest(StretchedFixtureNamed("OneWord"));
    const std::vector<kv::report::PdfWord> words =
        PrintedPageWords(host_, host_.Folder().parent_path() / "skema.pdf", 1);
    const kv::report::PdfWord* postcode = kv::report::TopmostWord(words, "5960");
    const kv::report::PdfWord* box = kv::report::TopmostWord(words, "Denne"); // 2 mm inside the frame
    ASSERT_TRUE(postcode && box);
    constexpr double Mm = 72 / 25.4; // points
    for (const kv::report::PdfWord& word : words) {
        if (std::abs(word.top - postcode->top) < 1) {
            EXPECT_LT(word.right, box->left - 4 * Mm) << word.text; // 2 mm clear of the frame
        }
    }
}

// The page of the trace on which a band first prints.
int PageOf(const std::string& trace, const std::string& band) {
    const size_t at = trace.find("  band " + band + " ");
    if (at == std::string::npos)
        return 0;
    const size_t page = trace.rfind("page ", at);
    return page == std::string::npos ? 0 : std::stoi(trace.substr(page + 5));
}

// A section's total prints on the page of its last row, and the heading over the transfers on
// the page of the first: neither stands alone at the top or the foot of a page.
TEST_F(FrmB005Test, TotalsAndHeadingsStayWithTheirRows) {
    const HostRun run = Print();
    const int rows = PageOf(run.trace, "sdtlGoedningsType");
    ASSERT_GT(rows, 0) << run.trace;
    EXPECT_EQ(PageOf(run.trace, "grpFootOrgGoedning"), rows);
    const int transfers = PageOf(run.trace, "sdtlModtagetAfsat");
    ASSERT_GT(transfers, 0) << run.trace;
    EXPECT_EQ(PageOf(run.trace, "grpHeadModtagetAfsat"), transfers);
}

TEST_F(FrmB005Test, InfoNamesTheFormAndItsSeventeenRequests) {
    const HostRun run = host_.Info();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(
        run.out,
        HasSubstr("No: 140\nValidFrom: 2004-08-01\nValidTo: 1901-01-01\nTitle: Gødningsregnskab\n"
                  "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: AfsatGdn\n"));
    EXPECT_THAT(run.out, HasSubstr("DataSet: AndenOrgGdn\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(0,0)\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 17u);
}

TEST_F(FrmB005Test, TheAccountsAddUp) {
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2004/2005");
    EXPECT_EQ(Rubric(run, "101"), "12,5 ha");
    EXPECT_EQ(Rubric(run, "308"), "2.800"); // 1000 + 3000 + 0 - 500 + (100 - 800)
    EXPECT_EQ(Printed(run.trace, "num309Inner"), "700");
    EXPECT_EQ(Rubric(run, "309"), "700");
    EXPECT_EQ(Rubric(run, "610"), "2.290");
    EXPECT_EQ(Rubric(run, "706"), "1.400"); // 500 + 1000 + 100 - 200
    EXPECT_EQ(Rubric(run, "813"), "250");
    EXPECT_EQ(Rubric(run, "193"), "50");
    EXPECT_EQ(Rubric(run, "501"), "2.924");  // 3000 + 50 - 12 x 10.5
    EXPECT_EQ(Rubric(run, "901"), "3.990");  // 2290 + 1400 + 250 + 50
    EXPECT_EQ(Rubric(run, "902"), "-1.316"); // the 250 received are subtracted
    EXPECT_EQ(Printed(run.trace, "sgnOverdraget"), "-");
    EXPECT_EQ(Printed(run.trace, "rubOverdraget"), "(914)");
    EXPECT_EQ(Printed(run.trace, "numOverdraget"), "250");
    EXPECT_EQ(Rubric(run, "401"), "Ja: X");
    EXPECT_EQ(Rubric(run, "110"), "Ja: X");
    EXPECT_EQ(Rubric(run, "114"), "Ja:");
}

TEST_F(FrmB005Test, LivestockUnitsSpreadSkipAMissingIntegerTerm) {
    // DE1-DE5 10, 0, 20, 30, 0; +5 received, -2 handed over, -1; the other two terms missing.
    const HostRun run = Print();
    EXPECT_EQ(Rubric(run, "204"), "60,0");
    EXPECT_EQ(Rubric(run, "209"), "62,0");
}

TEST_F(FrmB005Test, NoCommercialFertiliserMovementUsesNothing) {
    host_.SetDataSet("HandelsGdn", "Post1=500\nPost2=0\nPost3=0\nPost4=0\nPost6=300\nPost7=50\n");
    const HostRun run = Print();
    EXPECT_EQ(Rubric(run, "706"), "0");
    EXPECT_EQ(Rubric(run, "901"), "2.590"); // 610 + 813 + 193
}

TEST_F(FrmB005Test, ManureKindsChooseTheirRubric) {
    host_.SetField("OrgGdnType", 1, "Type", "51");
    host_.SetField("OrgGdnType", 2, "Type", "9");
    host_.SetField("OrgGdnType", 2, "Navn", "Biomasse");
    HostRun run = Print();
    EXPECT_THAT(AllPrinted(run.trace, "rubGdnType"), ElementsAre("(601)", "(608)", "(613)"));
    host_.SetField("OrgGdnType", 0, "Type", "10");
    run = Print();
    EXPECT_EQ(Printed(run.trace, "rubGdnType"), " ");
    host_.SetDataSet("OrgGdnType", "# ingen\n");
    run = Print();
    EXPECT_THAT(AllPrinted(run.trace, "txtGdnType"), ElementsAre("Ingen gødningstyper"));
}

TEST_F(FrmB005Test, OtherOrganicShareOfNothingIsZero) {
    HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "numAndenAndel"), "0");
    EXPECT_EQ(Printed(run.trace, "lblAndenPct"), "%");
    host_.SetDataSet("OrgGdnType_AndenOrg", "# ingen\n");
    run = Print();
    EXPECT_EQ(Count(run.trace, "band sdtlGoedningsType SubDetail "), 0u);
    EXPECT_EQ(Rubric(run, "192"), " ");
    EXPECT_EQ(Rubric(run, "901"), "3.940"); // 610 + 706 + 813
}

// A unit stands beside its figure only: a missing area or share prints neither figure nor unit.
TEST_F(FrmB005Test, AMissingFigurePrintsNoUnit) {
    host_.SetField("Arealsum", 0, "Areal1", "");
    host_.SetField("Arealsum", 0, "Areal2", "");
    host_.SetField("Harmoni", 0, "Harmoniareal", "");
    host_.SetField("OrgGdnType", 0, "AndelPct", "");
    host_.SetField("OrgGdnType_AndenOrg", 0, "KgN1", "");
    const HostRun run = Print();
    EXPECT_EQ(Rubric(run, "101"), " ");
    EXPECT_EQ(Rubric(run, "106"), " ");
    EXPECT_THAT(AllPrinted(run.trace, "lblPct"), ElementsAre("", "%"));
    EXPECT_EQ(Printed(run.trace, "lblAndenPct"), "");
}

TEST_F(FrmB005Test, CorrectedNormProductionByFactorOrFlag) {
    host_.SetField("Husrdyrhold", 0, "KorrFaktor", "1.005");
    HostRun run = Print();
    EXPECT_EQ(Rubric(run, "404"), "Ja: ");
    host_.SetField("Husrdyrhold", 0, "KorrFaktor", "0.98");
    run = Print();
    EXPECT_EQ(Rubric(run, "404"), "Ja: X");
    host_.SetField("Husrdyrhold", 0, "KorrFaktor", "1");
    host_.SetField("Husrdyrhold", 0, "Korrigeret2", "1");
    run = Print();
    EXPECT_EQ(Rubric(run, "404"), "Ja: X");
}

TEST_F(FrmB005Test, TransferredUseRows) {
    host_.SetDataSet("OverdragetForbrug", "# ingen\n");
    HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "txtOverdraget"), "Ingen modtagede eller afsatte forbrug af kvælstof");
    EXPECT_EQ(Printed(run.trace, "rubOverdraget"), "(914/915)");
    EXPECT_EQ(Rubric(run, "902"), "-1.066"); // 501 - 901

    host_.SetDataSet("OverdragetForbrug",
                     "Aar=2005\nRetning=2\nKgN=100\nSENr=1\n---\nAar=2004\nRetning=1\nKgN=40\nSENr=2\n");
    run = Print();
    EXPECT_THAT(AllPrinted(run.trace, "rubOverdraget"), ElementsAre("(915)", "(914)", "(914/915)"));
    EXPECT_THAT(AllPrinted(run.trace, "sgnOverdraget"), ElementsAre("+", "-", ""));
    EXPECT_EQ(Rubric(run, "902"), "-1.006"); // -1066 - 40 + 100
}

TEST_F(FrmB005Test, AddressWithoutPostalCode) {
    host_.SetField("AddresseInfo", 0, "PostNr", "");
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "txtAdresse4"), "Marstal");
}

TEST_F(FrmB005Test, BadInput) {
    host_.SetDataSet("AndenOrgGdn", "");
    HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));

    host_.SetDataSet("AndenOrgGdn", "# tom\n");
    const auto pdf = host_.Folder().parent_path() / "tom.pdf";
    run = host_.Run("print", pdf);
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_THAT(run.out, HasSubstr("List index out of bounds (0)"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    run = host_.Run("preview");
    EXPECT_EQ(run.exitCode, 8);
}

TEST_F(FrmB005Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FrmB005Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
