// FrmB002 through kvhost: Skema B 2003/04 on the property's actual figures.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FrmB002Test : public ::testing::Test {
protected:
    // EXPECT_EQ lets the run be returned even after a bad exit code, with its output as the
    // message. A test that wants a failing print calls host_.Run itself.
    HostRun Print() {
        HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    // gtest builds a new fixture object for each test, so data changes are made on that test's own
    // host_, before the run.
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// Row texts and footnotes that need two lines take them; the rows below move down.
TEST_F(FrmB002Test, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(Print());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FrmB002StretchedTest = kv::reports::testing::Stretched<FrmB002Test>;

TEST_P(FrmB002StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FrmB002StretchedTest);

TEST_F(FrmB002Test, InfoNamesTheFormAndItsFifteenRequests) {
    const HostRun run = host_.Info();
    EXPECT_THAT(run.out,
                HasSubstr("No: 140\nValidFrom: 2003-08-01\nValidTo: 1901-01-01\nTitle: Gødningsregnskab\n"));
    // The parameter line follows the data sets, so this also holds ForarbejdetHusdyrGdn to the
    // last place in the list.
    EXPECT_THAT(run.out,
                HasSubstr("DataSet: ForarbejdetHusdyrGdn\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(0,0)\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 15u);
}

TEST_F(FrmB002Test, TheAccountsAddUp) {
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2003/2004");
    EXPECT_EQ(Rubric(run, "706"), "1.400");
    EXPECT_EQ(Rubric(run, "805"), "90"); // 100 + 20 - 30
    EXPECT_EQ(Rubric(run, "804"), "100");
    EXPECT_EQ(Rubric(run, "901"), "4.040"); // 2290 + 1400 + 250 + 100
    EXPECT_EQ(Printed(run.trace, "sgnOverdraget"), "+");
    EXPECT_EQ(Rubric(run, "902"), "-1.366"); // 2924 - 4040 - 250 received
    EXPECT_EQ(Rubric(run, "209"), "62,0");
    EXPECT_EQ(Rubric(run, "103"), "12,0"); // 10 + 5 less 3 handed over
    EXPECT_EQ(Rubric(run, "111"), "0,0");
    // 917 is the first of the CessationRubrics, which a derived form may override.
    EXPECT_EQ(Printed(run.trace, "rub917"), "(917)");
    EXPECT_EQ(Printed(run.trace, "rub910"), "(910)");
}

TEST_F(FrmB002Test, PlantCoverGivenToANeighbour) {
    // Korrektion 2 shows in 111 and leaves 103 at 10 + 5 = 15; in the unchanged fixture 3 hectares
    // come off 103 and 111 is zero.
    host_.SetField("Plantedaekke", 0, "Korrektion", "2");
    const HostRun run = Print();
    EXPECT_EQ(Rubric(run, "103"), "15,0");
    EXPECT_EQ(Rubric(run, "111"), "2,0");
}

TEST_F(FrmB002Test, OtherOrganicWithoutTheIntegerPart) {
    // The blank field takes its 100 out of 100 + 20 - 30; the other two terms still print as -10.
    host_.SetField("NKvote", 0, "UdnytKravAndenOrgGdn", "");
    const HostRun run = Print();
    EXPECT_EQ(Rubric(run, "805"), "-10");
}

TEST_F(FrmB002Test, RowsOfAnotherYearEndWithTheEmptyRow) {
    // One record moved to 2003 is enough for the list to end with the empty-row text, although two
    // types print before it.
    host_.SetField("OrgGdnType", 1, "Aar", "2003");
    host_.SetDataSet("OverdragetForbrug", "# ingen\n");
    const HostRun run = Print();
    EXPECT_THAT(AllPrinted(run.trace, "txtGdnType"),
                ElementsAre("Gylle, svin", "Andet", "Ingen gødningstyper"));
    // Without a transfer the row names both rubrics, and the 250 no longer come off the balance:
    // 2924 - 4040 = -1116.
    EXPECT_EQ(Printed(run.trace, "rubOverdraget"), "(914/915)");
    EXPECT_EQ(Rubric(run, "902"), "-1.116"); // 501 - 901
}

TEST_F(FrmB002Test, AnEmptyOneRecordListEndsThePrint) {
    host_.SetDataSet("HandelsGdn", "# tom\n");
    // Not Print(), which expects exit code 0. The section 5 and 6 figures need record 0 of
    // HandelsGdn.
    const HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_THAT(run.out, HasSubstr("List index out of bounds (0)"));
}

TEST_F(FrmB002Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

} // namespace
} // namespace kv::reports::testing
