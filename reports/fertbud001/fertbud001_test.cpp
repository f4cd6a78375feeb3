// FertBud001 through kvhost: the 2002/03 budget from the plan year's records.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FertBud001Test : public ::testing::Test {
protected:
    HostRun Print() {
        HostRun run = host_.Run("print", Pdf());
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    std::filesystem::path Pdf() const { return host_.Folder().parent_path() / "budget.pdf"; }
    void Plan(int record, const char* year, const char* planned1, const char* later1) {
        host_.SetField("NKvote", record, "Aar", year);
        host_.SetField("NKvote", record, "PlanHandelsGdn1", planned1);
        host_.SetField("NKvote", record, "PlanHandelsGdn2", "2000");
        host_.SetField("NKvote", record, "PlanHandelsGdnEfter1", later1);
        host_.SetField("NKvote", record, "PlanHandelsGdnEfter2", "200");
    }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// Row texts and footnotes that need two lines take them; the rows below move down.
TEST_F(FertBud001Test, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(Print());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FertBud001StretchedTest = kv::reports::testing::Stretched<FertBud001Test>;

TEST_P(FertBud001StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FertBud001StretchedTest);

TEST_F(FertBud001Test, InfoNamesTheBudgetAndItsTwelveRequests) {
    const HostRun run = host_.Info();
    EXPECT_THAT(run.out,
                HasSubstr("No: 135\nValidFrom: 2002-08-01\nValidTo: 1901-01-01\nTitle: Gødningsbudget\n"));
    EXPECT_THAT(run.out, HasSubstr("DataSet: OrgGdnType\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 12u);
}

TEST_F(FertBud001Test, CommercialFertiliserFromThePlanYearsRecord) {
    host_.SetDataSet("HandelsGdn", "Aar=2003\nPost1=1000\nPost3=2000\nPost4=0\n");
    Plan(0, "2003", "8000", "300");
    HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "num704Inner"), "500");
    EXPECT_EQ(Rubric(run, "707"), "1.500");
    EXPECT_EQ(Rubric(run, "703"), "10.500");
    EXPECT_EQ(Rubric(run, "706"), "10.000");
    // Later use of the stock does not move the purchase: 708 + 703 - 707 = 706 always.
    host_.SetField("HandelsGdn", 0, "Post4", "300");
    run = Print();
    EXPECT_EQ(Rubric(run, "703"), "10.500");
    // Another year's record before the plan year's changes nothing.
    host_.SetDataSet("NKvote", "Aar=2002\nPlanHandelsGdn1=1\n");
    Plan(1, "2003", "8000", "300");
    run = Print();
    EXPECT_EQ(Rubric(run, "703"), "10.500");
    EXPECT_EQ(Rubric(run, "706"), "10.000");
}

TEST_F(FertBud001Test, TotalsAndTransferredUse) {
    HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2002/2003");
    EXPECT_EQ(Rubric(run, "901"), "3.590"); // 2290 + 100 + 1200
    EXPECT_EQ(Printed(run.trace, "numOverdraget"), "250,00");
    EXPECT_EQ(Printed(run.trace, "sgnOverdraget"), "+");
    EXPECT_EQ(Rubric(run, "916"), "3.840");
    EXPECT_EQ(Rubric(run, "902"), "-916");
    EXPECT_EQ(Rubric(run, "318"), "62,0");
    host_.SetField("OverdragetForbrug", 0, "Aar", "2002");
    run = Print();
    EXPECT_THAT(AllPrinted(run.trace, "rubOverdraget"), ElementsAre("(914/915)"));
    EXPECT_EQ(Rubric(run, "916"), Rubric(run, "901"));
}

TEST_F(FertBud001Test, PlantCoverAndYesNoAnswers) {
    host_.SetField("OrgGdnType", 0, "Type", "100");
    HostRun run = Print();
    EXPECT_EQ(Rubric(run, "103"), "12,0");
    EXPECT_EQ(Rubric(run, "111"), "0,0");
    EXPECT_EQ(Rubric(run, "403"), "Ja:");
    EXPECT_EQ(Printed(run.trace, "rubGdnType"), " ");
    host_.SetField("Plantedaekke", 0, "Korrektion", "2");
    host_.SetField("Harmoni", 0, "HarmoniKode", "5");
    run = Print();
    EXPECT_EQ(Rubric(run, "103"), "15,0");
    EXPECT_EQ(Rubric(run, "111"), "2,0");
    EXPECT_EQ(Rubric(run, "403"), "Ja: X");
}

TEST_F(FertBud001Test, APlanYearRecordMissingEndsTheRun) {
    host_.SetField("HusrdyrGdn", 0, "Aar", "2002");
    HostRun run = host_.Run("print", Pdf());
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_THAT(run.out, HasSubstr("List index out of bounds (1)"));
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
    run = host_.Run("preview");
    EXPECT_EQ(run.exitCode, 8);
}

TEST_F(FertBud001Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FertBud001Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
