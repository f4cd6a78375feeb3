// Phos001 through kvhost: four year columns per sub-field, their sums and the headings.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::reports::testing::AllPrinted;
using kv::reports::testing::Count;
using kv::reports::testing::ExpectFirstStoredPage;
using kv::reports::testing::FirstPage;
using kv::reports::testing::HostRun;
using kv::reports::testing::Printed;
using kv::reports::testing::ReportHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PhosphorusTest : public ::testing::Test {
protected:
    HostRun PrintRun() { return host_.Run("print", host_.Folder() / "fosfor.pdf"); }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

TEST_F(PhosphorusTest, PrintsWithoutTextOverText) {
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using PhosphorusStretchedTest = kv::reports::testing::Stretched<PhosphorusTest>;

TEST_P(PhosphorusStretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}
KV_INSTANTIATE_STRETCHED(PhosphorusStretchedTest);

// A sum in brackets (a year not available) whose years give no figure prints no empty brackets.
TEST_F(PhosphorusTest, AMissingSumPrintsNoBrackets) {
    host_.StretchToTheLongest(kv::reports::testing::StretchedFixtureNamed("EmptyOptional"));
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const std::string& sum : AllPrinted(run.trace, "lblSum1"))
        EXPECT_THAT(sum, Not(HasSubstr("( )")));
    for (const std::string& sum : AllPrinted(run.trace, "lblSum2"))
        EXPECT_THAT(sum, Not(HasSubstr("( )")));
}

// Each year's group stands apart from the next: its last figure or head keeps a gutter from the
// next year's type, as the heads "Type" and "ikke tilrådig" show.
TEST_F(PhosphorusTest, TheYearsStandApart) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const std::vector<kv::report::PdfWord> words =
        kv::reports::testing::PrintedPageWords(host_, host_.Folder() / "fosfor.pdf", 1);
    int starts = 0;
    for (const kv::report::PdfWord& start : words) {
        if (start.text != "Type" && start.text != "ikke")
            continue;
        const kv::report::PdfWord* before = nullptr;
        for (const kv::report::PdfWord& word : words)
            if (std::abs(word.top - start.top) < 1 && word.right < start.left &&
                (before == nullptr || word.right > before->right))
                before = &word;
        if (before == nullptr)
            continue;
        ++starts;
        EXPECT_GT(start.left - before->right, 8.0) << before->text << " / " << start.text; // points
    }
    EXPECT_GE(starts, 4);
}

TEST_F(PhosphorusTest, InfoAnswersNumberPeriodTitleAndRequests) {
    const HostRun info = host_.Info();
    EXPECT_EQ(info.exitCode, 0) << info.out;
    EXPECT_EQ(info.out,
              "No: 1100\nValidFrom: 1980-08-01\nValidTo: 1901-01-01\nTitle: Fosfortilførsel\n"
              "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: DelMarkListe\n"
              "DataSet: HusdyrGdnHaend\nDataSet: DyrkningsListe\nDataSet: HovedMarker\n"
              "DataSet: MarkAfgrListe\nDataSet: VisHandelsGdnFilterSetting\nParam: HovedMark\n"
              "Param: VisHandelsGdn\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-2,1)\n");
}

TEST_F(PhosphorusTest, HeadingsNameTheFourYearsAndTheTwoSums) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.trace, HasSubstr("page 1\n  band phbRap PageHeader"));
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2004/2005");
    EXPECT_EQ(Printed(run.trace, "lblAar1"), "------------------ 2003 ----------- pr. ha ------- [bold]");
    EXPECT_EQ(Printed(run.trace, "lblAar3"),
              "------------------ 2005 ---------------- pr. ha ---------- [bold]");
    EXPECT_EQ(Printed(run.trace, "lblSumAar1"), "2003-05 [bold]");
    EXPECT_EQ(Printed(run.trace, "lblSumAar2"), "2004-06 [bold]");
    EXPECT_EQ(Count(run.trace, "band chldPageHeader "), 1u);
    // Landscape: the page footer stands near the foot of a 210 mm page.
    EXPECT_THAT(run.trace, HasSubstr("band pfbRap PageFooter top=192.0"));
}

// 1-1: 2003 sludge, 2005 two waste products and the fertiliser with P, 2006 on 0 ha;
// 2-1 exists in the plan year only; 9-1 is a main field.
TEST_F(PhosphorusTest, ColumnsListWasteProductsThenFertiliserWithTheirFigures) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblMark"), ElementsAre("1-1", "", "", "2-1"));
    EXPECT_THAT(AllPrinted(run.trace, "lblType3"),
                ElementsAre("Fiskeensilage", "Kompost", "NPK 21-3-10", "Kompost"));
    // A product number with no entry: type and tonnes, no Kg P.
    EXPECT_THAT(AllPrinted(run.trace, "lblKgP3"), ElementsAre("", "15", "1", "30"));
    EXPECT_THAT(AllPrinted(run.trace, "lblKgN3"), ElementsAre("", "40", "", "80"));
    EXPECT_THAT(AllPrinted(run.trace, "lblTons3"), ElementsAre("2,00", "2,00", "", "1,00"));
    // Column area 0: tonnes and kg per ha 0.
    EXPECT_EQ(Printed(run.trace, "lblTons4"), "0,00");
    EXPECT_EQ(Printed(run.trace, "lblKgP4"), "0");
    EXPECT_THAT(run.trace, ::testing::Not(HasSubstr("Kalkammonsalpeter")));
    EXPECT_THAT(AllPrinted(run.trace, "lblSumKgP3"), ElementsAre("16 [bold]", "30 [bold]"));
    EXPECT_THAT(AllPrinted(run.trace, "lblSum1"), ElementsAre("36 [bold]", "(30) [bold]"));
    EXPECT_THAT(AllPrinted(run.trace, "lblSum2"), ElementsAre("16 [bold]", "(30) [bold]"));
    // Years the sub-field has no record: "ikke tilrådig" in italics on its first row.
    EXPECT_THAT(AllPrinted(run.trace, "lblType1"),
                ElementsAre("Spildevandsslam", "", "", "ikke tilrådig [italic]"));
    EXPECT_THAT(AllPrinted(run.trace, "lblType2"), ElementsAre("", "", "", "ikke tilrådig [italic]"));
}

TEST_F(PhosphorusTest, FertiliserStaysOutWithoutTheSetting) {
    host_.SetDataSet("VisHandelsGdnFilterSetting", "# tom\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblType3"), ElementsAre("Fiskeensilage", "Kompost", "Kompost"));
    EXPECT_THAT(AllPrinted(run.trace, "lblSumKgP3"), ElementsAre("15 [bold]", "30 [bold]"));
}

TEST_F(PhosphorusTest, RefusesWhenThePlanYearHasOnlyMainOrUnavailableSubFields) {
    host_.SetDataSet("DelMarkListe", "Aar=2005\nMarkNr=9\nDelmarkNr=1\n---\nAar=2005\nMarkNr=4\nDelmarkNr=1\n"
                                     "DelmarkStatus=3\n---\nAar=2004\nMarkNr=5\nDelmarkNr=1\n");
    const HostRun none = PrintRun();
    EXPECT_EQ(none.exitCode, 52);
    EXPECT_THAT(none.out, HasSubstr("Print gav fejl 52: No data to print"));
    ReportHost missing{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    missing.SetDataSet("DyrkningsListe", "");
    const HostRun run = missing.Run("print");
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
}

TEST_F(PhosphorusTest, PrintAfterPreviewGivesTheSameReport) {
    const HostRun run = host_.Run("preview-print", host_.Folder() / "fosfor.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblType3"), AllPrinted(run.trace, "lblType3"));
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblSum1"), AllPrinted(run.trace, "lblSum1"));
}

// The first page as the fixture prints it to PDF, text and picture.
TEST_F(PhosphorusTest, TheFirstPageMatchesTheStoredPage) {
    ExpectFirstStoredPage(host_, "fosfor.pdf", KV_GOLDEN_DIR, KV_GOLDEN_FAILURES, FirstPage::TextAndPicture);
}

} // namespace
