// ManRecv001 through kvhost: receipts per supplier, sums and the address list on the trace.
#include "reports/framework/report_library.h"
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"
#include "reports/manrecv001/tmodtag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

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

// Runs the report library in the host program on the fixture's lists, so most checks read exit
// codes, output and the trace of what was printed. gtest makes a new host_ for each test, so a
// data set replaced in one does not reach the next.
class ManRecvTest : public ::testing::Test {
protected:
    HostRun PrintRun() { return host_.Run("print", host_.Folder() / "modtaget.pdf"); }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// The form's preview has no key handler: the paging keys do nothing there.
TEST_F(ManRecvTest, ThePreviewTakesNoPagingKeys) {
    // Qt reads this variable when the application object is made, so it must be set first. The
    // last argument, 0, leaves a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kv::reports::EnsureApplication();
    kv::reports::TModtag form;
    // No lists are assigned: building the form only stores the handlers, and those read the data
    // when something prints.
    form.CreateForm();
    EXPECT_FALSE(form.PreviewPagesWithKeys());
}

TEST_F(ManRecvTest, PrintsWithoutTextOverText) {
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using ManRecvStretchedTest = kv::reports::testing::Stretched<ManRecvTest>;

TEST_P(ManRecvStretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    kv::reports::testing::ExpectPagesLaidOut(PrintRun());
}
KV_INSTANTIATE_STRETCHED(ManRecvStretchedTest);

TEST_F(ManRecvTest, InfoAnswersNumberPeriodTitleAndRequests) {
    const HostRun info = host_.Info();
    EXPECT_EQ(info.exitCode, 0) << info.out;
    EXPECT_EQ(info.out,
              "No: 10002\nValidFrom: 2002-08-01\nValidTo: 1901-01-01\nTitle: Modtaget organisk gødning\n"
              "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: HusdyrGdnHaend\n"
              "DataSet: NavneListe\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(0,0)\n");
}

// Supplier 1 is listed last but sorts first; the delivery and last year's receipt stay out.
TEST_F(ManRecvTest, ReceiptsPrintPerSupplierWithSumsTotalAndAddresses) {
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2004/2005");
    // The supplier outranks the date: Ågård I/S stands first though its receipt of 1 November is
    // the latest of the three.
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgiver"), ElementsAre("Ågård I/S", "Bent Hansen", "Bent Hansen"));
    EXPECT_THAT(AllPrinted(run.trace, "lblDato"), ElementsAre("01-11-2004", "01-09-2004", "01-10-2004"));
    EXPECT_THAT(AllPrinted(run.trace, "lblKrav"), ElementsAre("  %", "  %", "75 %"));
    // Maengde missing: blank per tonne; Maengde 0: 0,00; else kg divided by tonnes.
    EXPECT_THAT(AllPrinted(run.trace, "lblN"), ElementsAre(" ", "0,00", "5,00"));
    // The second receipt's Mg is blank though its N is 0,00, so zero tonnes alone does not produce
    // a figure.
    EXPECT_THAT(AllPrinted(run.trace, "lblMg"), ElementsAre(" ", " ", "0,10"));
    EXPECT_THAT(AllPrinted(run.trace, "lblSumKgN"), ElementsAre("120 [bold]", "550 [bold]"));
    EXPECT_THAT(AllPrinted(run.trace, "lblSumDE"), ElementsAre("1,0 [bold]", "2,5 [bold]"));
    EXPECT_EQ(Printed(run.trace, "lblSumIAltKgN"), "670 [bold]");
    EXPECT_EQ(Printed(run.trace, "lblSumIAltDE"), "3,5 [bold]");
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgiverNavn"),
                ElementsAre("Ågård I/S [bold]", "Bent Hansen [bold]"));
    EXPECT_EQ(Printed(run.trace, "lblAfgiverAdresse2"), "Øster  Vrå");
    EXPECT_EQ(Printed(run.trace, "lblAfgiverSENr"), "SE-nr: 11111111");
    EXPECT_THAT(run.trace, Not(HasSubstr("9.999")));
    EXPECT_THAT(run.trace, Not(HasSubstr("8.888")));
}

// "a1" and "A1" sort together but are two suppliers; "x" names no partner and fails nothing.
TEST_F(ManRecvTest, SupplierTextsThatDifferInCaseCloseEachOthersSums) {
    // Each KgN is a different power of two, so a sum shows which receipts went into it: the two a1
    // receipts added together would give 5. The dates rise and settle the order of the first
    // three.
    host_.SetDataSet("HusdyrGdnHaend",
                     "Aar=2005\nHaendelsesType=1\nPartnerNr=a1\nDato=2004-09-01\nKgN=1\n---\n"
                     "Aar=2005\nHaendelsesType=1\nPartnerNr=A1\nDato=2004-09-02\nKgN=2\n---\n"
                     "Aar=2005\nHaendelsesType=1\nPartnerNr=a1\nDato=2004-09-03\nKgN=4\n---\n"
                     "Aar=2005\nHaendelsesType=1\nPartnerNr=x\nDato=2004-09-04\nKgN=8\n");
    const HostRun run = PrintRun();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(AllPrinted(run.trace, "lblSumKgN"),
                ElementsAre("1 [bold]", "2 [bold]", "4 [bold]", "8 [bold]"));
    EXPECT_EQ(Printed(run.trace, "lblSumIAltKgN"), "15 [bold]");
    // The address list compares only neighbouring receipts, so a1 comes up twice and there are
    // four entries.
    EXPECT_EQ(Count(run.trace, "band SubNavneliste "), 4u);
    // None of the supplier numbers reads as an integer, so Partner finds no one and the names stay
    // blank.
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgiver"), ElementsAre("", "", "", ""));
}

TEST_F(ManRecvTest, RefusesWithoutAReceiptOfTheYearOrADataSet) {
    // Each event meets just one of IsReceipt's two conditions: the first has the year but type 4,
    // the second type 1 but the year before.
    host_.SetDataSet("HusdyrGdnHaend", "Aar=2005\nHaendelsesType=4\n---\nAar=2004\nHaendelsesType=1\n");
    const HostRun none = PrintRun();
    EXPECT_EQ(none.exitCode, 52);
    EXPECT_THAT(none.out, HasSubstr("Print gav fejl 52: No data to print"));

    ReportHost missing{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    missing.SetDataSet("NavneListe", "");
    const HostRun run = missing.Run("print");
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));

    ReportHost noPeriod{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
    // The list is there but holds no record, so AssignData succeeds and the failure comes later,
    // when record 0 is read: error 8 instead of 6.
    noPeriod.SetDataSet("Periode", "# tom\n");
    const HostRun preview = noPeriod.Run("preview");
    EXPECT_EQ(preview.exitCode, 8);
    EXPECT_THAT(preview.out, HasSubstr("Preview gav fejl 8: List index out of bounds (0)"));
}

TEST_F(ManRecvTest, PrintAfterPreviewGivesTheSameReport) {
    // One host run prints twice. The second pass relies on StartRun to put cursor_, the flags and
    // the sums back.
    const HostRun run = host_.Run("preview-print", host_.Folder() / "modtaget.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblSumKgN"), AllPrinted(run.trace, "lblSumKgN"));
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblAfgiverNavn"), AllPrinted(run.trace, "lblAfgiverNavn"));
    EXPECT_EQ(Count(run.trace, "\npage "), Count(run.previewTrace, "\npage "));
}

// The first page as the fixture prints it to PDF.
TEST_F(ManRecvTest, TheFirstPageMatchesTheStoredPage) {
    // Looks at the drawn page, so a shifted column shows here even when the printed texts are
    // unchanged.
    ExpectFirstStoredPage(host_, "modtaget.pdf", KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
