// Storage001 through kvhost: the capacity figures of each counting store on the trace.
#include "reports/framework/report_library.h"
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"
#include "reports/storage001/tkapacitetserklaering.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kv::reports::testing::AllPrinted;
using kv::reports::testing::ExpectPagesLaidOut;
using kv::reports::testing::ExpectFirstStoredPage;
using kv::reports::testing::HostRun;
using kv::reports::testing::Printed;
using kv::reports::testing::ReportHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class StorageTest : public ::testing::Test {
protected:
    HostRun PrintRun() { return host_.Run("print", host_.Folder() / "kapacitet.pdf"); }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// The form's preview has no key handler: the paging keys do nothing there.
TEST_F(StorageTest, ThePreviewTakesNoPagingKeys) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kv::reports::EnsureApplication();
    kv::reports::TKapacitetserklaering form;
    form.CreateForm();
    EXPECT_FALSE(form.PreviewPagesWithKeys());
}

TEST_F(StorageTest, InfoAnswersNumberPeriodTitleAndRequests) {
    const HostRun info = host_.Info();
    EXPECT_EQ(info.exitCode, 0) << info.out;
    EXPECT_EQ(info.out,
              "No: 10006\nValidFrom: 2002-08-01\nValidTo: 1901-01-01\nTitle: Kapacitetsopgørelse\n"
              "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: OrgGdnLagre\n"
              "Param: PeriodeFlereAar NOTVISIBLE PERIODE(0,0)\n");
}

// The store of the year before and the one without a holding factor stay out.
TEST_F(StorageTest, EachCountingStorePrintsItsCapacities) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblRapportNavn"), "Kapacitetsopgørelse for husdyrgødning [bold]");
    EXPECT_EQ(Printed(run.trace, "lblBeregning"), "Beregningen er vist for planperioden 2004/2005");
    EXPECT_EQ(Printed(run.trace, "lblSENr"), "SE NR: 12345678");
    EXPECT_THAT(
        AllPrinted(run.trace, "lblLagerregnskab"),
        ElementsAre("Lagerregnskab for lageret: Gyllebeholder", "Lagerregnskab for lageret: Møddingsplads"));
    EXPECT_THAT(AllPrinted(run.trace, "lblLager"), ElementsAre("Gyllebeholder", "Møddingsplads"));
    // 800 + 200; 700 × 1 + 50; the rest. Without a projected capacity the total is the present one.
    EXPECT_THAT(AllPrinted(run.trace, "lblIAlt"), ElementsAre("1.000", "100"));
    EXPECT_THAT(AllPrinted(run.trace, "lblProjKapacitet"), ElementsAre("200", " "));
    EXPECT_THAT(AllPrinted(run.trace, "lblTilstraekkelig"), ElementsAre("750", "110"));
    EXPECT_THAT(AllPrinted(run.trace, "lblEkstra"), ElementsAre("250", "-10"));
    EXPECT_THAT(AllPrinted(run.trace, "lblMdr"), ElementsAre("9", "3"));
    EXPECT_THAT(run.trace, Not(HasSubstr("Gammel tank")));
    EXPECT_THAT(run.trace, Not(HasSubstr("Udenfor")));
    EXPECT_THAT(run.trace, HasSubstr("band bndBemaerkning Summary"));
}

TEST_F(StorageTest, RefusesWithoutACountingStore) {
    host_.SetDataSet("OrgGdnLagre",
                     "Aar=2005\nLagerNavn=A\nBeholdningFaktor=-1\n---\nAar=2005\nLagerNavn=B\n---\n"
                     "Aar=2004\nLagerNavn=C\nBeholdningFaktor=1\n");
    const HostRun none = PrintRun();
    EXPECT_EQ(none.exitCode, 52);
    EXPECT_THAT(none.out, HasSubstr("Print gav fejl 52: No data to print"));

    ReportHost missing{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    missing.SetDataSet("AddresseInfo", "");
    const HostRun run = missing.Run("print");
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));

    ReportHost noProperty{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    noProperty.SetDataSet("EjendomInfo", "# tom\n");
    const HostRun print = noProperty.Run("print", noProperty.Folder() / "k.pdf");
    EXPECT_EQ(print.exitCode, 9);
    EXPECT_THAT(print.out, HasSubstr("Print gav fejl 9: List index out of bounds (0)"));
}

TEST_F(StorageTest, PrintAfterPreviewGivesTheSameReport) {
    const HostRun run = host_.Run("preview-print", host_.Folder() / "kapacitet.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblEkstra"), AllPrinted(run.trace, "lblEkstra"));
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblLagerregnskab"), AllPrinted(run.trace, "lblLagerregnskab"));
}

TEST_F(StorageTest, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(PrintRun());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using StorageStretchedTest = kv::reports::testing::Stretched<StorageTest>;

TEST_P(StorageStretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(PrintRun());
}
KV_INSTANTIATE_STRETCHED(StorageStretchedTest);

// The first page as the fixture prints it to PDF.
TEST_F(StorageTest, TheFirstPageMatchesTheStoredPage) {
    ExpectFirstStoredPage(host_, "kapacitet.pdf", KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
