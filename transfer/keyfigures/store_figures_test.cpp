// The manure-store and holding figures: days inside a period, N-weighted requirements, the
// requirement of other organic manure, grazing percentages, and the figures' registration.
#include <gtest/gtest.h>

#include "datalayer/normbuffers/buffer_variables.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "transfer/keyfigures/graes_pct.h"
#include "transfer/keyfigures/n_krav_pr_lager.h"
#include "transfer/keyfigures/org_gdn_pr_lager.h"
#include "transfer/keyfigures/tilledt_pr_lager.h"
#include "transfer/keyfigures/transfer_figures.h"

namespace kv {
namespace {

using test::D;

// Runs the store and holding figures on events each test puts itself. A test first puts its
// events, then calls CreateAtE, and only then asks the figures, which are reached through one
// TTransferKeyFigures built on the fixture's engine. Amounts and N are given per day, so the
// expected totals are the daily value times the days counted.
class StoreFiguresTest : public test::KeyFigureDataTest {
protected:
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        if (!IsSkipped())
            figures = std::make_unique<TTransferKeyFigures>(*engine);
    }
    // figures was built on the engine of the base fixture, so it is released before the base tears
    // down.
    void TearDown() override {
        FreeDBBuffers();
        figures.reset();
        KeyFigureDataTest::TearDown();
    }
    // A type-1 supply to store 1 of ten days with daily n and the two requirement numbers.
    void PutSupply(int32_t id, int32_t year, TDateRec from, TDateRec to, double n, int32_t udnKrav,
                   int32_t eftVirkKrav) {
        auto e = Event(id, year, 1, from, to);
        // One unit a day, so that Maengde equals the number of days counted.
        e.GHN_MAENGDE = 1;
        e.GHN_N = n;
        e.GHN_UDNKRAV = udnKrav;
        e.GHN_EFTVIRKKRAV = eftVirkKrav;
        e.GHN_MINFAKTOR = 0.5;
        PutEvent(e);
    }
    // Asks for store 1 over the whole host year, with supplies (type 1) as the only event type.
    TOrgGdnTotals Supplies(int32_t year) {
        return figures->ntOrgGdnPrLager().Value(year, HostAarStart(year), SlutDato(year), "", HaendTyper({1}), false,
                                                1);
    }

    std::unique_ptr<TTransferKeyFigures> figures;
};

TEST_F(StoreFiguresTest, AnEventCountsItsDaysInsideThePeriod) {
    if (IsSkipped())
        return;
    // Both end days count: 20 to 31 July gives 12 days and 1 to 10 August gives 10, split by the
    // turn of the host year at 1 August.
    auto e = Event(1, 2003, 1, D(2003, 7, 20), D(2003, 8, 10));
    e.GHN_MAENGDE = 1;
    e.GHN_N = 2;
    PutEvent(e);
    CreateAtE();
    TntOrgGdnPrLager& f = figures->ntOrgGdnPrLager();
    const uint8_t supply = HaendTyper({1});
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2003, 8, 1), D(2004, 7, 31), "", supply, false, 1).Maengde, 10);
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", supply, false, 1).Maengde, 12);
    // A period of one day gives the daily values themselves, 1 and 2.
    const TOrgGdnTotals one = f.Value(2003, D(2003, 7, 31), D(2003, 7, 31), "", supply, false, 1);
    EXPECT_DOUBLE_EQ(one.Maengde, 1);
    EXPECT_DOUBLE_EQ(one.N, 2);
    // Another store, and the analyses (type 6), count nothing.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", supply, false, 2).Maengde, 0);
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", HaendTyper({6}), false, 1).Maengde, 0);
}

TEST_F(StoreFiguresTest, RequirementsAreMeansWeightedByNAndOtherOrganicManureInKilograms) {
    if (IsSkipped())
        return;
    // Ten days of 2 and ten days of 3 give 20 and 30 N. The first requirement is (20 × 6000 + 30 ×
    // 8000) / 50 = 7200 hundredths, or 72; the second is (20 × 1000 + 30 × 2000) / 50 = 1600, or
    // 16. A plain mean would give 70 and 15.
    PutSupply(1, 2002, D(2002, 1, 1), D(2002, 1, 10), 2, 6000, 1000);
    PutSupply(2, 2002, D(2002, 2, 1), D(2002, 2, 10), 3, 8000, 2000);
    // The same in 2003, when the after-effect requirement was gone.
    PutSupply(3, 2003, D(2003, 1, 1), D(2003, 1, 10), 2, 6000, 1000);
    PutSupply(4, 2003, D(2003, 2, 1), D(2003, 2, 10), 3, 8000, 2000);
    // A supply marked "J" at the 4th place is left out.
    auto marked = Event(5, 2002, 1, D(2002, 3, 1), D(2002, 3, 10), "NNNJ");
    // Large enough to show at once if it were counted: it would add 1000 to the 50 N expected
    // below.
    marked.GHN_N = 100;
    PutEvent(marked);
    CreateAtE();
    const TOrgGdnTotals t = Supplies(2002);
    EXPECT_DOUBLE_EQ(t.N, 50);
    EXPECT_DOUBLE_EQ(t.UdnKrav, 72);
    EXPECT_DOUBLE_EQ(t.EftVirkKrav, 16);
    EXPECT_DOUBLE_EQ(t.MinFaktor, 0.5);
    const TOrgGdnTotals later = Supplies(2003);
    EXPECT_DOUBLE_EQ(later.UdnKrav, 72);
    EXPECT_DOUBLE_EQ(later.EftVirkKrav, 0);
    // The percentages turned into kilograms of the 50 N: 72 % is 36 and 16 % is 8, followed by the
    // N itself.
    EXPECT_EQ(figures->ntNKravPrLagerAndenOrgGdn().Value(2002, 1), (std::array<int32_t, 3>{36, 8, 50}));
}

TEST_F(StoreFiguresTest, WithoutNTheRequirementsAreZeroNotMissing) {
    if (IsSkipped())
        return;
    PutSupply(1, 2002, D(2002, 1, 1), D(2002, 1, 10), 0, 6000, 1000);
    CreateAtE();
    // The weights sum to 0, so there is no mean to take; the figure must answer 0 here, while the
    // amount still counts its ten days.
    const TOrgGdnTotals t = Supplies(2002);
    EXPECT_EQ(t.UdnKrav, 0);
    EXPECT_EQ(t.EftVirkKrav, 0);
    EXPECT_EQ(t.MinFaktor, 0);
    EXPECT_DOUBLE_EQ(t.Maengde, 10);
    // A year without events gives 0 as well, not a missing value.
    EXPECT_EQ(Supplies(2005).Maengde, 0);
}

TEST_F(StoreFiguresTest, OtherOrganicManureBefore1999IsRefused) {
    if (IsSkipped())
        return;
    CreateAtE();
    try {
        figures->ntNKravPrLagerAndenOrgGdn().Value(1998, 1);
        // Reached only when Value returns, since an exception leaves the try block before this
        // line.
        ADD_FAILURE() << "no error for 1998";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("1999"), std::string::npos);
    }
    // 1999 is the first year accepted; with no events it answers three zeros.
    EXPECT_EQ(figures->ntNKravPrLagerAndenOrgGdn().Value(1999, 1), (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(StoreFiguresTest, GrazingIsANegativeShareOfTheProductionByKey) {
    if (IsSkipped())
        return;
    auto production = Event(1, 2004, 0, D(2003, 9, 1), D(2003, 9, 10));
    production.GHN_REF_ID = 5;
    // Ten days of 4 make a production of 40, the divisor of the shares below. Events belong
    // together by GHN_REF_ID, here 5.
    production.GHN_MAENGDE = 4;
    PutEvent(production);
    auto grazedA = Event(2, 2004, 7, D(2004, 5, 1), D(2004, 5, 10), "A");
    grazedA.GHN_REF_ID = 5;
    grazedA.GHN_MAENGDE = 1;
    PutEvent(grazedA);
    auto grazedB = Event(3, 2004, 7, D(2004, 6, 1), D(2004, 6, 5), "B");
    grazedB.GHN_REF_ID = 5;
    grazedB.GHN_MAENGDE = 1;
    PutEvent(grazedB);
    // Holding 6 has grazing but no production, so there is nothing to divide by and the answer is
    // MissingInt.
    auto onlyGrazing = Event(4, 2004, 7, D(2004, 6, 1), D(2004, 6, 5), "A");
    onlyGrazing.GHN_REF_ID = 6;
    onlyGrazing.GHN_MAENGDE = 1;
    PutEvent(onlyGrazing);
    CreateAtE();
    // Value takes no year: it follows the host's, so the year is set before the figure is asked.
    engine->Host().SetAar(2004);
    TntGraesPctPrHusdyrHold& f = figures->ntGraesPctPrHusdyrHold();
    // Key "A" alone: 10 of 40 grazed, with the sign turned. The empty key below takes "A" and "B"
    // together.
    EXPECT_EQ(f.Value(5, "A"), -25);
    // 15 of 40 grazed: 37.5 rounds to the even 38.
    EXPECT_EQ(f.Value(5, ""), -38);
    EXPECT_EQ(f.Value(6, ""), MissingInt);
    // Another year of the host has no production.
    engine->Host().SetAar(2005);
    EXPECT_EQ(f.Value(5, "A"), MissingInt);
}

TEST_F(StoreFiguresTest, SupplyLooksBackToTheNearestYearWithSupplies) {
    if (IsSkipped())
        return;
    PutSupply(1, 2003, D(2003, 1, 1), D(2003, 1, 10), 2, 6000, 1000);
    CreateAtE();
    TntTilledtPrLager& f = figures->ntTilledtPrLager();
    // The only supplies lie in 2003, so the answer for 2004 comes from the year before: ten days
    // of 1 and of 2 N, which is 20 / 10 = 2 N per unit.
    const TTilfoersel found = f.Value(2004, 2, 2004, 1);
    EXPECT_DOUBLE_EQ(found.Maengde, 10);
    EXPECT_DOUBLE_EQ(found.N, 20);
    EXPECT_DOUBLE_EQ(found.NPrEnhed, 2);
    // From 2008 the supplies of 2003 are not reached, and N per unit is 0 although there is no
    // amount to divide by.
    const TTilfoersel none = f.Value(2008, 2, 2008, 1);
    EXPECT_EQ(none.Maengde, 0);
    EXPECT_EQ(none.NPrEnhed, 0);
}

TEST_F(StoreFiguresTest, AFigureComputesOnceAndIsMadeAnewAfterAReset) {
    if (IsSkipped())
        return;
    PutSupply(1, 2002, D(2002, 1, 1), D(2002, 1, 10), 2, 6000, 1000);
    CreateAtE();
    TntNKravPrLagerAndenOrgGdn& first = figures->ntNKravPrLagerAndenOrgGdn();
    EXPECT_EQ(&first, &figures->ntNKravPrLagerAndenOrgGdn());
    first.Value(2002, 1);
    // The stamp moves when the figure computes, so an equal stamp means the stored answer was
    // used.
    const int32_t stamp = first.GetChangeStamp();
    first.Value(2002, 1);
    EXPECT_EQ(first.GetChangeStamp(), stamp) << "the same question computed again";
    first.Value(2003, 1);
    EXPECT_NE(first.GetChangeStamp(), stamp);

    // The registry is created again after the reset, and the figure is fetched through its
    // accessor again; the old reference is not used from here on.
    engine->ResetNoegleTal();
    engine->CreateRegistry();
    TntNKravPrLagerAndenOrgGdn& second = figures->ntNKravPrLagerAndenOrgGdn();
    int named = 0;
    // Counts by name, so a leftover or a second registration of the same figure would show. The
    // cast passes over items that are not key figures.
    for (int i = 0; i < engine->Registry().Count(); ++i)
        if (auto* f = dynamic_cast<TNoegleTal*>(engine->Registry().Items(i)); f && f->Name() == "ntNKravPrLagerAndenOrgGdn")
            ++named;
    EXPECT_EQ(named, 1);
    // Recomputed from the same event: 20 N with 60 % and 10 % gives 12 and 2.
    EXPECT_EQ(second.Value(2002, 1), (std::array<int32_t, 3>{12, 2, 20}));
}

} // namespace
} // namespace kv
