// FrmA002 through kvhost: Skema A2 or A3 by the processed manure, and a short list of it.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class FrmA002Test : public ::testing::Test {
protected:
    std::filesystem::path Pdf() const { return host_.Folder().parent_path() / "skema.pdf"; }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

TEST_F(FrmA002Test, InfoNamesTheEdition) {
    const HostRun run = host_.Info();
    EXPECT_THAT(run.out, HasSubstr("No: 130\nValidFrom: 2003-08-01\nValidTo: 1901-01-01\n"
                                   "Title: Skema A (+ evt. A1 og A2/A3)\n"));
    EXPECT_THAT(run.out, HasSubstr("DataSet: Arealsum\nDataSet: ForarbejdetHusdyrGdn\n"));
}

TEST_F(FrmA002Test, AMissingStartPrintsSkemaA2AndAnyValueSkemaA3) {
    HostRun run = host_.Run("print", Pdf());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.trace, HasSubstr("label lblRapportNavn: Skema A2 (obligatorisk) [bold]"));
    EXPECT_THAT(run.trace, Not(HasSubstr("Skema A3 (obligatorisk)")));
    EXPECT_EQ(Printed(run.trace, "NumNbehovIAlt"), "2.824"); // k - l + q: 2900 - 126 + 50
    host_.SetField("ForarbejdetHusdyrGdn", 1, "StartKgN", "0");
    run = host_.Run("print", Pdf());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.trace, HasSubstr("label lblRapportNavn: Skema A3 (obligatorisk) [bold]"));
    EXPECT_THAT(run.trace, Not(HasSubstr("Skema A2 (obligatorisk)")));
    // Skema A3's livestock and manure-type tables print under their bold heads, as on Skema A2,
    // and its total carries rubric v.
    for (const auto& [head, caption] :
         std::vector<std::pair<std::string, std::string>>{{"hdtxtA3Husdyrart", "Husdyrart [bold]"},
                                                          {"hdnumA3KorrNIAltHDH", "Korr. kg N [bold]"},
                                                          {"hdtxtA3Goedningstype2", "Gødningstype [bold]"},
                                                          {"hdnumA3KgTotalNIAlt2", "Kg N i alt [bold]"},
                                                          {"lblA3RubrikV", "(v)"}})
        EXPECT_EQ(Printed(run.trace, head), caption) << head;
}

TEST_F(FrmA002Test, AOneRecordListOfProcessedManureEndsThePrint) {
    host_.SetDataSet("ForarbejdetHusdyrGdn", "Aar=2005\n");
    const HostRun run = host_.Run("print", Pdf());
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_THAT(run.out, HasSubstr("List index out of bounds (1)"));
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

double Figure(const std::string& trace, const std::string& figure, const std::string& rubric) {
    return FigureBesideRubric(trace, figure, "(" + rubric + ")");
}

// The 2003/04 letters: every caption's formula holds for the figures printed beside the letters.
TEST_F(FrmA002Test, TheNitrogenBlocksLettersSatisfyTheirCaptions) {
    const HostRun run = host_.Run("print", Pdf());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string& t = run.trace;
    EXPECT_EQ(Printed(t, "NumNbehovIAltTekst"),
              "Virksomhedens samlede kvælstofkvote (det maksimalt tilladte forbrug) rubrik k - l + m");
    const double k = Figure(t, "numMaxKvaelstof", "k"), l = Figure(t, "NumForFrugtsvaerdisum", "l");
    const double m = Figure(t, "numSumProdukt", "m"), n = Figure(t, "NumNbehovIAlt", "n");
    EXPECT_EQ(n, k - l + m);
    const double o = Figure(t, "numUdnytKravKgNIaltAndenOrgGdn", "o");
    const double p = Figure(t, "numPlanlagtNIHandelsGdn", "p");
    const double q = Figure(t, "numUdnytKravKgNIaltHusdyrGdn", "q");
    const double r = Figure(t, "numHandelsGdnMaxForPrognose", "r");
    EXPECT_EQ(r, o + p + q);
    EXPECT_EQ(Figure(t, "numMaxKvaelstofPL", "n-r"), n - r);
    EXPECT_THAT(t, Not(HasSubstr(": ()\n")));
}

TEST_F(FrmA002Test, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(host_.Run("print", Pdf()));
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FrmA002StretchedTest = kv::reports::testing::Stretched<FrmA002Test>;

TEST_P(FrmA002StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(host_.Run("print", Pdf()));
}
KV_INSTANTIATE_STRETCHED(FrmA002StretchedTest);

TEST_F(FrmA002Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FrmA002Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
