// FertBud002 through kvhost: the 2003/04 budget on the Skema B 2003/04 property.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

using ::testing::HasSubstr;

class FertBud002Test : public ::testing::Test {
protected:
    HostRun Print() {
        HostRun run = host_.Run("print", host_.Folder().parent_path() / "budget.pdf");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

// Row texts and footnotes that need two lines take them; the rows below move down.
TEST_F(FertBud002Test, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(Print());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FertBud002StretchedTest = kv::reports::testing::Stretched<FertBud002Test>;

TEST_P(FertBud002StretchedTest, PrintsWithoutTextOverText) {
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FertBud002StretchedTest);

TEST_F(FertBud002Test, InfoNamesTheBudget) {
    const HostRun run = host_.Info();
    EXPECT_THAT(run.out,
                HasSubstr("No: 135\nValidFrom: 2003-08-01\nValidTo: 2004-07-31\nTitle: Gødningsbudget\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 15u);
}

TEST_F(FertBud002Test, CommercialFertiliserFromThePlan) {
    host_.SetDataSet("HandelsGdn", "Post1=1000\nPost3=2000\nPost5=0\nPost7=0\n");
    for (const auto& [field, value] :
         {std::pair{"PlanHandelsGdn1", "8000"}, std::pair{"PlanHandelsGdn2", "2000"},
          std::pair{"PlanHandelsGdnEfter1", "300"}, std::pair{"PlanHandelsGdnEfter2", "200"}})
        host_.SetField("NKvote", 0, field, value);
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "lblRapportNavn"), "Gødningsbudget (skal ikke indsendes) [bold]");
    EXPECT_EQ(Rubric(run, "707"), "1.500");
    EXPECT_EQ(Rubric(run, "703"), "10.500");
    EXPECT_EQ(Rubric(run, "706"), "10.000");
    for (const char* rubric : {"808", "809", "812", "813"})
        EXPECT_EQ(Rubric(run, rubric), "0") << rubric;
    EXPECT_EQ(Rubric(run, "901"), "12.390"); // 2290 + 10000 + 0 + 100
    EXPECT_EQ(Printed(run.trace, "sgnOverdraget"), "+");
    EXPECT_EQ(Rubric(run, "902"), "-9.716"); // 2924 - 12390 - 250
    EXPECT_EQ(Printed(run.trace, "rub912"), "(912)");
    EXPECT_EQ(Count(run.trace, "rub910"), 0u);
}

TEST_F(FertBud002Test, PlantCoverAgreements) {
    HostRun run = Print();
    EXPECT_EQ(Rubric(run, "103"), "12,0");
    EXPECT_EQ(Rubric(run, "111"), "0,0");
    host_.SetField("Plantedaekke", 0, "Korrektion", "2");
    run = Print();
    EXPECT_EQ(Rubric(run, "103"), "15,0");
    EXPECT_EQ(Rubric(run, "111"), "2,0");
}

TEST_F(FertBud002Test, CorrectedNormProductionComparesWithTheStandard) {
    host_.SetField("Husrdyrhold", 0, "KorrFaktor", "0.5"); // not what the budget looks at
    host_.SetField("Husrdyrhold", 0, "Korrigeret2", "1");
    host_.SetField("Husrdyrhold", 0, "KorrVaerdi1", "10");
    host_.SetField("Husrdyrhold", 0, "StdVaerdi1", "10");
    host_.SetField("Husrdyrhold", 0, "KorrVaerdi2", "4");
    host_.SetField("Husrdyrhold", 0, "StdVaerdi2", "4");
    HostRun run = Print();
    EXPECT_EQ(Rubric(run, "404"), "Ja: ");
    host_.SetField("Husrdyrhold", 0, "KorrVaerdi2", "5");
    run = Print();
    EXPECT_EQ(Rubric(run, "404"), "Ja: X");
}

TEST_F(FertBud002Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FertBud002Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
