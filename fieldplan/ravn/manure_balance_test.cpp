// The manure-type balance of a store, case by case.
#include "fieldplan/ravn/manure_balance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Drives the manure balance by setting its public totals directly, applying one event, and
// comparing the numbers and the collected log lines. The fixture supplies one store event and a
// log sink that stores its lines in a vector. Tests change single fields of the event where dates
// or the event type matter. The expected log texts are compared literally in most cases, so a
// changed wording in the balance has to be changed here too.
class ManureBalanceTest : public testing::Test {
protected:
    // Declared before balance, whose log callback writes into it.
    std::vector<std::string> lines;
    // The first argument is the log limit; the callback puts the kind in front, which is why
    // expected lines start with "2 ".
    TManureBalance balance{20031201, [this](int kind, const std::string& text) {
                               lines.push_back(std::to_string(kind) + " " + text);
                           }};
    // In member order: store 3, event 77, event type 3, then Start and From on the same day.
    TManureBalanceEvent event{"Gylle æøå", 3, 77, 3, 20030301, 20030301};
};

TEST_F(ManureBalanceTest, ARemovalFromOwnContentsLowersEveryTypeInProportion) {
    balance.NS = 10;
    balance.Dist[0] = 6;
    balance.Dist[1] = 4;
    // There is no inflow, so the own contents bear the whole removal: half of 10 is taken, and 6
    // and 4 become 3 and 2.
    balance.Removal(-5, -5, event);
    EXPECT_DOUBLE_EQ(balance.Dist[0], 3);
    EXPECT_DOUBLE_EQ(balance.Dist[1], 2);
    EXPECT_DOUBLE_EQ(balance.NS, 5);
    EXPECT_DOUBLE_EQ(balance.QS, -5);
    EXPECT_DOUBLE_EQ(balance.NI, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ManureBalanceTest, ARemovalIsSharedBetweenOwnContentsAndInflow) {
    balance.NS = 10;
    balance.NI = 10;
    balance.Dist[0] = 10;
    // Own contents and inflow are equal, so the factor is 0.5 and -4 splits into -2 and -2. The
    // quantities start at 0 and show the split directly.
    balance.Removal(-4, -4, event);
    EXPECT_DOUBLE_EQ(balance.NS, 8);
    EXPECT_DOUBLE_EQ(balance.NI, 8);
    EXPECT_DOUBLE_EQ(balance.QS, -2);
    EXPECT_DOUBLE_EQ(balance.QI, -2);
    EXPECT_DOUBLE_EQ(balance.Dist[0], 8);
}

// share1 and share2 go in for manure types 1 and 2, dist1 and dist2 are the nitrogen expected for
// them, and zeroedLine says whether the reset is logged.
struct OpeningCase {
    const char* name;
    double quantity;
    double share1, share2;
    double dist1, dist2;
    bool zeroedLine;
};

class ManureOpeningTest : public ManureBalanceTest, public testing::WithParamInterface<OpeningCase> {};

TEST_P(ManureOpeningTest, TheOpeningSharesAreKeptOnlyWhenValidAndTheStoreHoldsManure) {
    const OpeningCase& c = GetParam();
    TManureTypeShares shares{};
    shares[0] = c.share1;
    shares[1] = c.share2;
    event.EventType = 5;
    // The nitrogen is 10 in each case, so shares of 0.5 must give 5. NS stays 10 even where the
    // distribution is zeroed.
    balance.OpeningStatus(c.quantity, 10, shares, event);
    EXPECT_DOUBLE_EQ(balance.Dist[0], c.dist1);
    EXPECT_DOUBLE_EQ(balance.Dist[1], c.dist2);
    EXPECT_EQ(balance.Saved, balance.Dist);
    EXPECT_DOUBLE_EQ(balance.NS, 10);
    const std::vector<std::string> expected = {"2 Pr. 20030301 fordeling af startindhold NULSTILLET!  for "
                                               "gødningslager: \"Gylle æøå\" (GLG_ID, GHN_ID, "
                                               "HT):3, 77, 5"};
    EXPECT_EQ(lines, c.zeroedLine ? expected : std::vector<std::string>{});
}

// SumAboveOne fails because 0.6 + 0.5 is 1.1. The last two cases have valid shares but a quantity
// of 0, which drops them and logs it.
INSTANTIATE_TEST_SUITE_P(Cases, ManureOpeningTest,
                         testing::Values(OpeningCase{"Valid", 100, 0.5, 0.5, 5, 5, false},
                                         OpeningCase{"SumAboveOne", 100, 0.6, 0.5, 0, 0, true},
                                         OpeningCase{"EmptyStore", 0, 0.5, 0.5, 0, 0, true},
                                         OpeningCase{"NoSharesInAnEmptyStore", 0, 0, 1, 0, 0, true}),
                         [](const testing::TestParamInfo<OpeningCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(ManureBalanceTest, NegativeContentsAreLoggedOnlyBeforeDecember) {
    // The last day before the limit and the limit itself, which no longer logs.
    for (const int32_t from : {20031130, 20031201}) {
        SCOPED_TRACE(from);
        lines.clear();
        balance.Reset();
        balance.NS = 2;
        balance.Dist[0] = 2;
        event.From = from;
        // 2 - 5 leaves -3 both in type 1 and in the total, so the type line B and the total line C
        // are expected, in that order.
        balance.Removal(-5, -5, event);
        if (from < 20031201) {
            EXPECT_THAT(
                lines, testing::ElementsAre(
                           "2 B. Pr. 20031130 Negativt lagerindhold for GT= 1 i gødningslager: \"Gylle æøå\" "
                           "(GLG_ID, GHN_ID):3, 77",
                           "2 C. Pr. 20031130 Negativt lagerindhold i gødningslager: \"Gylle æøå\" "
                           "(GLG_ID, GHN_ID):3, 77"));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(ManureBalanceTest, ASupplyKeepsTheDistributionOnTheStoresNitrogen) {
    event.EventType = 0;
    event.Start = 20030201;
    balance.OwnSupply(1, 10, 10, event);
    EXPECT_DOUBLE_EQ(balance.Dist[0], 10);
    EXPECT_TRUE(lines.empty());

    // Nitrogen outside the distribution (a status without shares) rescales it.
    balance.NS = 15;
    // NS goes from 15 to 20 while Dist reaches only 10 + 5 = 15, hence the factor 20 / 15 in the
    // expected values.
    balance.OwnSupply(2, 10, 5, event);
    EXPECT_DOUBLE_EQ(balance.Dist[0], 10 * 20 / 15.0);
    EXPECT_DOUBLE_EQ(balance.Dist[1], 5 * 20 / 15.0);
    EXPECT_THAT(lines, testing::ElementsAre("2 Pr. 20030201 Produktionsforhold justeret med faktor 1.33 for "
                                            "gødningslager: \"Gylle æøå\" (GLG_ID, GHN_ID, HT): (3, 77, 0)"));

    // Nothing to spread the nitrogen over: the distribution is emptied, silently.
    lines.clear();
    balance.Reset();
    balance.NS = 5;
    // Type 3 falls to -1 and NS to 4. The sum of -1 cannot be scaled, so the A line is the only
    // one expected.
    balance.OwnSupply(3, -1, -1, event);
    EXPECT_EQ(balance.Dist, TManureTypeShares{});
    EXPECT_THAT(lines, testing::ElementsAre(
                           testing::StartsWith("2 A. Pr. 20030301 Negativt lagerindhold for GT= 3")));
}

TEST_F(ManureBalanceTest, AFollowingStatusScalesTheDistributionToItsNitrogenUnlessEqual) {
    balance.Dist[0] = 3;
    balance.Dist[1] = 1;
    balance.Saved[0] = 9;
    // 3 + 1 already equals 4, so the factor is 1 and the 9 put into Saved must survive.
    balance.FollowingStatus(50, 4, event);
    EXPECT_DOUBLE_EQ(balance.Saved[0], 9);
    // Factor 2 turns 3 and 1 into 6 and 2 and copies them to Saved, whose first share is then 6 /
    // 8.
    balance.FollowingStatus(50, 8, event);
    EXPECT_DOUBLE_EQ(balance.Dist[0], 6);
    EXPECT_DOUBLE_EQ(balance.Saved[1], 2);
    EXPECT_DOUBLE_EQ(balance.QS, 50);
    EXPECT_EQ(balance.SavedShares()[0], 0.75);
}

} // namespace
} // namespace kv
