// Forage001 through kvhost: crop lines per forage group, sums and feed units per dairy cow.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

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

// GoogleTest builds this fixture anew for every test, so each one starts with its own ReportHost.
// A test that replaces a data set has to call SetDataSet before the run, since the run is what
// reads the data.
class ForageTest : public ::testing::Test {
protected:
    HostRun PrintRun() { return host_.Run("print", host_.Folder() / "grovfoder.pdf"); }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// Builds one DyrkningsListe record as Name=value lines. The closing --- line ends the record, so
// results can be joined with + into a longer list. Figures are passed as text to keep the exact
// decimals, such as 10000.4.
std::string Yield(int id, int use, const char* crop, const char* perHa, const char* area,
                  const char* unit = "fe") {
    return "Aar=2005\nAfgroedeId=" + std::to_string(id) + "\nAnvendelsesKode=" + std::to_string(use) +
           "\nAfgroedeNavn=" + crop + "\nUdbyttePrHa=" + perHa + "\nAreal=" + area +
           "\nUdbytteEnhed=" + unit + "\n---\n";
}

TEST_F(ForageTest, PrintsWithoutTextOverText) {
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using ForageStretchedTest = kv::reports::testing::Stretched<ForageTest>;

TEST_P(ForageStretchedTest, PrintsWithoutTextOverText) {
    // Stretching changes the data the host hands over, so it has to come before PrintRun.
    host_.StretchToTheLongest(GetParam());
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}
// A TEST_P suite gets its parameters here; without an instantiation the test above would have no
// cases to run.
KV_INSTANTIATE_STRETCHED(ForageStretchedTest);

TEST_F(ForageTest, InfoAnswersNumberPeriodTitleAndRequests) {
    const HostRun info = host_.Info();
    EXPECT_EQ(info.exitCode, 0) << info.out;
    // The whole answer is compared as one string, so a data set added, dropped or moved in the
    // request order fails here.
    EXPECT_EQ(
        info.out,
        "No: 1001\nValidFrom: 2000-08-01\nValidTo: 1901-01-01\nTitle: Grovfoderoversigt\n"
        "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: DyrkningsListe\n"
        "DataSet: MarkAfgrInfo\nDataSet: Husrdyrhold\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n");
}

// Grazing 10 ha at 5000 fe; clover grass and ryegrass cut; beet roots (use 200) and tops (210);
// maize only in "FE" or at 0 fe/ha, so its section stays out.
TEST_F(ForageTest, SectionsPrintTheirCropLinesAndSums) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2004/2005");
    EXPECT_THAT(AllPrinted(run.trace, "lblGruppe"),
                ElementsAre("Græs,afgræsning [bold]", "Græs,slæt [bold]", "Foderroer, rod [bold]",
                            "Foderroer, top [bold]"));
    // Kløvergræs stands on both sides of Rajgræs in the cut section because a line gathers only
    // consecutive yields of one crop name. Foderbeder appears once for roots and once for tops.
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgroede"),
                ElementsAre("Afgræsning", "Kløvergræs", "Rajgræs", "Kløvergræs", "Foderbeder", "Foderbeder"));
    EXPECT_EQ(AllPrinted(run.trace, "lblUdbytte")[0], "50.000");
    EXPECT_THAT(AllPrinted(run.trace, "lblSumUdbytte"),
                ElementsAre("50.000 [bold]", "80.001 [bold]", "48.000 [bold]", "8.000 [bold]"));
    // 50.000 + 80.001 + 48.000 + 8.000 = 186.001, where the point separates thousands. Over ten
    // cows that is 18600.1, printed below as 18600.
    EXPECT_EQ(Printed(run.trace, "lblTotal"), "186.001 [bold]");
    // Ten cows counted once; 5000 and 10000 are outside the dairy range.
    EXPECT_EQ(Printed(run.trace, "lblFePrKo"), "18600");
    EXPECT_THAT(run.trace, ::testing::Not(HasSubstr("Majs")));
}

TEST_F(ForageTest, YieldsHalfAFeedUnitApartMakeOneLine) {
    // The grazing record comes last in the list but prints first, since sections decide the order
    // before list position does. The clover yields are 2 x 10000 and 3 x 10000.4, which share one
    // line with 5,0 ha.
    host_.SetDataSet("DyrkningsListe", Yield(1, 910, "Kløvergræs", "10000", "2") +
                                           Yield(1, 910, "Kløvergræs", "10000.4", "3") +
                                           Yield(9, 850, "Afgræsning", "5000", "10"));
    host_.SetDataSet("Husrdyrhold", "Aar=2005\nHoldNr=1\nAntalDyr=10\nKorrVaerdi1=8000\nDyreGruppe=1\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgroede"), ElementsAre("Afgræsning", "Kløvergræs"));
    EXPECT_THAT(AllPrinted(run.trace, "lblAreal"), ElementsAre("10,0", "5,0"));
    EXPECT_EQ(Printed(run.trace, "lblFePrKo"), "10000"); // (50.000 + 20.000 + 30.001) / 10
}

TEST_F(ForageTest, EmptySectionsLeaveHeadsTotalAndKeyFigure) {
    host_.SetDataSet("DyrkningsListe", Yield(3, 950, "Majs", "11000", "5", "FE"));
    // A KorrVaerdi1 of 5000 is outside the dairy range, so these ten animals give no cow count to
    // divide by and the key figure prints as a dash.
    host_.SetDataSet("Husrdyrhold", "Aar=2005\nHoldNr=1\nAntalDyr=10\nKorrVaerdi1=5000\nDyreGruppe=1\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The space after the band name keeps a longer name with the same beginning out of the count.
    EXPECT_EQ(Count(run.trace, "band GrpHeader "), 1u);
    EXPECT_EQ(Count(run.trace, "band grpUdbytter "), 0u);
    EXPECT_EQ(Printed(run.trace, "lblTotal"), "  [bold]");
    EXPECT_EQ(Printed(run.trace, "lblFePrKo"), "-");
}

TEST_F(ForageTest, BadInputFailsWithTheListsIndexText) {
    ReportHost missing{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    missing.SetDataSet("MarkAfgrInfo", "");
    const HostRun run = missing.Run("print");
    EXPECT_EQ(run.exitCode, 6);
    // DataSetList::List raises -1 when the host finds no list for a request. The 0 further down
    // comes from RecordAt reading the first record of an empty list, which happens at Print
    // instead of SetData.
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
    host_.SetDataSet("Periode", "# tom\n");
    const HostRun noPeriod = PrintRun();
    EXPECT_EQ(noPeriod.exitCode, 9);
    EXPECT_THAT(noPeriod.out, HasSubstr("Print gav fejl 9: List index out of bounds (0)"));
}

// Both runs use the same report, so lines and sums gathered for the preview must be cleared before
// printing; a grand total carried over would make the two lblTotal texts differ.
TEST_F(ForageTest, PrintAfterPreviewGivesTheSameReport) {
    const HostRun run = host_.Run("preview-print", host_.Folder() / "grovfoder.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblAfgroede"), AllPrinted(run.trace, "lblAfgroede"));
    EXPECT_EQ(Printed(run.previewTrace, "lblTotal"), Printed(run.trace, "lblTotal"));
}

// The first page as the fixture prints it to PDF.
TEST_F(ForageTest, TheFirstPageMatchesTheStoredPage) {
    ExpectFirstStoredPage(host_, "grovfoder.pdf", KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
