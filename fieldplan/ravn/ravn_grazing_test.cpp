// The year's grazing totals over the field database's livestock holdings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

class RavnGrazingTest : public RavnFieldTest {
protected:
    void SetUp() override {
        RavnFieldTest::SetUp();
        if (IsSkipped())
            return;
        conversion->Context.OplandNr = 12;
        conversion->Context.HostAar = 2003;
        conversion->Context.EjendomId = "4711";
    }
};

TEST_F(RavnGrazingTest, GrazingCountsOctoberToJulyOfTheYearAndAugustAndSeptemberOfTheNext) {
    LoadFixture("grazing.txt");
    conversion->Year.GrazeTotals[1][0] = 99; // a previous year's, reset
    ASSERT_TRUE(conversion->ComputeGrazeTotals());

    // Holding 1: 1 October 2002 to 31 July 2003; holding 4: 1 August to 30 September 2003 only.
    const double d = (304.0 / 365) * (12.0 / 24) * (20.0 / 10) + (52.0 / 365) * (24.0 / 24) * (10.0 / 10);
    const TGrazeValues& cattle = conversion->Year.GrazeTotals[0];
    EXPECT_DOUBLE_EQ(cattle[0], d * 0.5);
    EXPECT_DOUBLE_EQ(cattle[1], d * 1000);
    EXPECT_DOUBLE_EQ(cattle[2], d * 20);
    EXPECT_DOUBLE_EQ(cattle[3], d * 3);
    EXPECT_DOUBLE_EQ(cattle[4], d * 10);
    EXPECT_EQ(conversion->Year.GrazeTotals[1], (TGrazeValues{}));

    EXPECT_THAT(logLines,
                testing::Contains(testing::HasSubstr(
                    "2003: Husdyr: 2 \"Ukendt husdyrtype\" skippet, fordi Udbind_Kategori: UDEFINERET")));
    EXPECT_THAT(logLines, testing::Contains(testing::HasSubstr(
                              "HusdyrType: 14 \"Ukendt husdyrtype\" findes ikke i KO_HUSDYRTYPE_KV")));
    // Every holding of both years got its link row.
    EXPECT_EQ(Rows(Target(), LK_HUSDYRHOLD, "where L2HDH_HOSTAAR = 2003"), 3);
    EXPECT_EQ(Rows(Target(), LK_HUSDYRHOLD, "where L2HDH_HOSTAAR = 2004"), 1);
}

} // namespace
} // namespace kv::test
