// FrmA001 through kvhost on the Skema A property: identity, the 2002/03 field list and the
// nitrogen calculation.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kv::reports::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FrmA001Test : public ::testing::Test {
protected:
    HostRun Print() {
        HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

TEST_F(FrmA001Test, InfoNamesTheEditionAndItsFifteenRequests) {
    const HostRun run = host_.Info();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("No: 130\nValidFrom: 2002-08-01\nValidTo: 2003-07-31\n"
                                   "Title: Skema A (+ evt. A1 og A2)\n"));
    EXPECT_THAT(run.out, HasSubstr("DataSet: Arealsum\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 15u);
}

// Skema A, its nitrogen block with the two-line captions, and Skema A1's narrow yield heads.
TEST_F(FrmA001Test, PrintsWithoutTextOverText) {
    const HostRun run = Print();
    EXPECT_THAT(run.trace, HasSubstr("label hdForventet: Forventet [bold]\n"));
    ExpectPagesLaidOut(run);
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FrmA001StretchedTest = kv::reports::testing::Stretched<FrmA001Test>;

TEST_P(FrmA001StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FrmA001StretchedTest);

// The yield overview pairs each year's area with its yield: the two figures of a year stand
// closer together than a year's yield to the next year's area, at their widest figures too.
TEST_F(FrmA001Test, TheYieldOverviewKeepsEachYearsPairTogether) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    host_.StretchToTheLongest(StretchedFixtureNamed("OneWordNegative"));
    const std::vector<kv::report::PdfWord> words =
        PrintedPageWords(host_, host_.Folder().parent_path() / "skema.pdf", 3);
    const kv::report::PdfWord* area = kv::report::TopmostWord(words, "-10.000,0");
    ASSERT_NE(area, nullptr);
    std::vector<kv::report::PdfWord> row;
    for (const kv::report::PdfWord& word : words)
        if (std::abs(word.top - area->top) < 1 && word.left >= area->left)
            row.push_back(word);
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    ASSERT_GE(row.size(), 10u); // five years of an area and a yield
    for (size_t year = 0; year + 1 < 5; ++year) {
        const double inside = row[2 * year + 1].left - row[2 * year].right;
        const double between = row[2 * year + 2].left - row[2 * year + 1].right;
        EXPECT_GT(between, inside + 2) << "year " << year + 1; // points
    }
}

TEST_F(FrmA001Test, FieldListAndTotals) {
    const HostRun run = Print();
    EXPECT_EQ(Count(run.trace, "line shSkillelinieIMark"), 2u);
    EXPECT_THAT(AllPrinted(run.trace, "numArealEfterAfgr"), ElementsAre("0,5", " ", " ", "3,0"));
    EXPECT_EQ(Printed(run.trace, "numArealEfterAfgrSum"), "3,5");
    EXPECT_EQ(Printed(run.trace, "numArealEfterAfgrSumRubrik"), "(c)");
    EXPECT_EQ(Printed(run.trace, "txtAfgroede1"), "Vinterhvede");
    EXPECT_EQ(Printed(run.trace, "numMaxNIAlt"), "250");
    EXPECT_EQ(Printed(run.trace, "numEkstraNKg"), "50"); // 20 kg N/ha extra on 2.5 ha
    EXPECT_EQ(Printed(run.trace, "numNKvoteSum"), "2.850");
    EXPECT_EQ(Printed(run.trace, "numMaxNIAltSum"), "2.900"); // with the extra quota 50
    EXPECT_THAT(AllPrinted(run.trace, "lblRapportNavn"),
                ElementsAre("Skema A (obligatorisk) [bold]", "Skema A (obligatorisk) [bold]",
                            "Skema A1 (obligatorisk) [bold]", "Skema A2 (obligatorisk) [bold]"));
    EXPECT_THAT(run.trace, HasSubstr("label lblRapportNavn: Skema A1 (obligatorisk) [bold]"));
    EXPECT_THAT(run.trace, HasSubstr("label lblRapportNavn: Skema A2 (obligatorisk) [bold]"));
}

TEST_F(FrmA001Test, WithoutSubFieldsOnePlaceholderRowPrints) {
    host_.SetDataSet("DelMarkListe", "# ingen delmarker\n");
    const HostRun run = Print();
    EXPECT_EQ(Count(run.trace, "band sbdtMarkListe SubDetail "), 1u);
    EXPECT_EQ(Printed(run.trace, "txtJBNr"), "Ingen marker");
    EXPECT_EQ(Printed(run.trace, "numArealIalt"), "12,5");
}

TEST_F(FrmA001Test, PreviousCropValueAndOtherOrganicManure) {
    HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "NumForFrugtsvaerdisum"), "126"); // 10.5 ha x 12
    EXPECT_EQ(Printed(run.trace, "numMaxKvaelstofPL"), "2.774");   // m = k - l
    const std::string missing = Printed(run.trace, "numHandelsGdnMaxForPrognose");
    EXPECT_EQ(missing, "-976"); // p = m - n
    host_.SetField("NKvote", 0, "UdnytKravAndenOrgGdn", "0");
    run = Print();
    EXPECT_EQ(Printed(run.trace, "numHandelsGdnMaxForPrognose"), missing);
    EXPECT_EQ(Printed(run.trace, "numUdnytKravKgNIaltAndenOrgGdn"), "0");
}

TEST_F(FrmA001Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FrmA001Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
