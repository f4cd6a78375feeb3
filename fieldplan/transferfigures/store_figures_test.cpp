// The manure-store and holding figures: days inside a period, N-weighted requirements, the
// requirement of other organic manure, grazing percentages, and the figures' registration.
#include <gtest/gtest.h>

#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/transferfigures/forbrug_i_gdn_plan.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/lager_indhold.h"
#include "fieldplan/transferfigures/n_krav_pr_lager.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/tilledt_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {
namespace {

using test::D;

// Checks the store and holding figures against small sets of rows whose results can be worked out
// by hand. A test puts its events, norms or fields in place, calls CreateAtE, and then asks a
// figure through figures, which SetUp builds on the base fixture's engine. When the base fixture
// skips, figures stays empty, so each test returns before touching it. The events mostly last ten
// days with small daily amounts, so a wrong day count or a wrong weight shows directly in the sum.
class StoreFiguresTest : public test::KeyFigureDataTest {
protected:
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        if (!IsSkipped())
            figures = std::make_unique<TTransferKeyFigures>(*engine);
    }
    // figures was built on *engine, so it is released before the base fixture is torn down.
    void TearDown() override {
        FreeDBBuffers();
        figures.reset();
        KeyFigureDataTest::TearDown();
    }
    // A type-1 supply to store 1 of ten days with daily n and the two requirement numbers.
    void PutSupply(int32_t id, int32_t year, TDateRec from, TDateRec to, double n, int32_t udnKrav,
                   int32_t eftVirkKrav) {
        auto e = Event(id, year, 1, from, to);
        // One unit a day makes Maengde equal to the number of days counted.
        e.GHN_MAENGDE = 1;
        e.GHN_N = n;
        // Requirement numbers are hundredths of a per cent, so 6000 stands for 60 %.
        e.GHN_UDNKRAV = udnKrav;
        e.GHN_EFTVIRKKRAV = eftVirkKrav;
        // The same factor on every supply means that its N-weighted mean has to come out as 0.5
        // whatever the N.
        e.GHN_MINFAKTOR = 0.5;
        PutEvent(e);
    }
    // Asks for type 1 alone over the whole harvest year of store 1, with no analysis applied.
    TOrgGdnTotals Supplies(int32_t year) {
        return figures->ntOrgGdnPrLager().Value(year, HostAarStart(year), SlutDato(year), "", HaendTyper({1}),
                                                false, 1);
    }

    std::unique_ptr<TTransferKeyFigures> figures;
};

TEST_F(StoreFiguresTest, AnEventCountsItsDaysInsideThePeriod) {
    if (IsSkipped())
        return;
    // 22 days across the turn of the harvest year: 12 in July and 10 in August.
    auto e = Event(1, 2003, 1, D(2003, 7, 20), D(2003, 8, 10));
    e.GHN_MAENGDE = 1;
    e.GHN_N = 2;
    PutEvent(e);
    CreateAtE();
    TntOrgGdnPrLager& f = figures->ntOrgGdnPrLager();
    const uint8_t supply = HaendTyper({1});
    // The year argument stays 2003 in these calls and picks the event list; the period only cuts
    // the days. 1 to 10 August gives 10.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2003, 8, 1), D(2004, 7, 31), "", supply, false, 1).Maengde, 10);
    // 20 to 31 July gives 12, so the two periods share the 22 days without overlap or gap.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", supply, false, 1).Maengde, 12);
    // A period that starts and ends on the same day still counts one day, since both ends are
    // included.
    const TOrgGdnTotals one = f.Value(2003, D(2003, 7, 31), D(2003, 7, 31), "", supply, false, 1);
    EXPECT_DOUBLE_EQ(one.Maengde, 1);
    EXPECT_DOUBLE_EQ(one.N, 2);
    // Another store, and the analyses (type 6), count nothing.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", supply, false, 2).Maengde, 0);
    // Value removes type 6 from the set, which leaves no type to read.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2002, 8, 1), D(2003, 7, 31), "", HaendTyper({6}), false, 1).Maengde, 0);
}

// Ten days of 2 t a day, 28 July to 6 August, of which 3 to 6 August lie in the period: 8 t.
TEST_F(StoreFiguresTest, ADailyAmountCountsOnlyTheDaysInsideThePeriod) {
    if (IsSkipped())
        return;
    auto e = Event(1, 2003, 1, D(2003, 7, 28), D(2003, 8, 6));
    e.GHN_MAENGDE = 2;
    e.GHN_N = 0.5;
    PutEvent(e);
    CreateAtE();
    TntOrgGdnPrLager& f = figures->ntOrgGdnPrLager();
    const TOrgGdnTotals inside = f.Value(2003, D(2003, 8, 3), D(2004, 7, 31), "", HaendTyper({1}), false, 1);
    EXPECT_DOUBLE_EQ(inside.Maengde, 8);
    // Four days at 0.5 N a day.
    EXPECT_DOUBLE_EQ(inside.N, 2);
    // A period wider than the event adds no days: 10 days at 2 t are 20 t.
    EXPECT_DOUBLE_EQ(f.Value(2003, D(2003, 7, 1), D(2003, 8, 31), "", HaendTyper({1}), false, 1).Maengde, 20);
}

// The content at the start of a day: from the opening stock dated 31 July before the harvest year
// up to the day before, analyses left out.
TEST_F(StoreFiguresTest, TheContentOfADayCountsTheDaysBeforeIt) {
    if (IsSkipped())
        return;
    auto opening = Event(1, 2004, 5, D(2003, 7, 31), D(2003, 7, 31));
    opening.GHN_MAENGDE = 50;
    PutEvent(opening);
    // Ten days at 2 t a day from 6 March: four of them lie before 10 March.
    auto supply = Event(2, 2004, 1, D(2004, 3, 6), D(2004, 3, 15));
    supply.GHN_MAENGDE = 2;
    PutEvent(supply);
    // An amount this large would stand out at once if the analysis were counted as content.
    auto analysis = Event(3, 2004, 6, D(2004, 1, 1), D(2004, 1, 1));
    analysis.GHN_MAENGDE = 1000;
    PutEvent(analysis);
    CreateAtE();
    TntLagerIndhold& f = figures->ntLagerIndhold();
    // The opening 50 plus four days at 2 t, 6 to 9 March, is 58.
    EXPECT_DOUBLE_EQ(f.Value(1, D(2004, 3, 10)).Maengde, 58);
    // The supply's first day is not yet part of the content at the start of that day.
    EXPECT_DOUBLE_EQ(f.Value(1, D(2004, 3, 6)).Maengde, 50);
    // All ten days lie before the end of July: 50 + 20 = 70.
    EXPECT_DOUBLE_EQ(f.Value(1, D(2004, 7, 31)).Maengde, 70);
    EXPECT_DOUBLE_EQ(f.Value(2, D(2004, 3, 10)).Maengde, 0);
    // The kept contents go when the events change.
    auto more = Event(4, 2004, 1, D(2004, 3, 1), D(2004, 3, 1));
    more.GHN_MAENGDE = 7;
    // Inserted through the buffer after CreateAtE and after the first answers, so the figure has
    // kept contents that must be given up.
    ASSERT_TRUE(RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "test").InsertEvent(&more, 2004));
    // 58 + 7; an answer still taken from the kept contents would be 58.
    EXPECT_DOUBLE_EQ(f.Value(1, D(2004, 3, 10)).Maengde, 65);
}

TEST_F(StoreFiguresTest, RequirementsAreMeansWeightedByNAndOtherOrganicManureInKilograms) {
    if (IsSkipped())
        return;
    // The two supplies bring 20 N and 30 N. Their unequal weights separate the weighted mean from
    // the plain one, which would be 70 for the utilisation.
    PutSupply(1, 2002, D(2002, 1, 1), D(2002, 1, 10), 2, 6000, 1000);
    PutSupply(2, 2002, D(2002, 2, 1), D(2002, 2, 10), 3, 8000, 2000);
    // The same in 2003, when the after-effect requirement was gone.
    PutSupply(3, 2003, D(2003, 1, 1), D(2003, 1, 10), 2, 6000, 1000);
    PutSupply(4, 2003, D(2003, 2, 1), D(2003, 2, 10), 3, 8000, 2000);
    // A supply marked "J" at the 4th place is left out.
    auto marked = Event(5, 2002, 1, D(2002, 3, 1), D(2002, 3, 10), "NNNJ");
    // Ten days of 100 N would raise the sum from 50 to 1050 if the mark were overlooked.
    marked.GHN_N = 100;
    PutEvent(marked);
    CreateAtE();
    const TOrgGdnTotals t = Supplies(2002);
    EXPECT_DOUBLE_EQ(t.N, 50);
    // (20 * 60 + 30 * 80) / 50 = 72.
    EXPECT_DOUBLE_EQ(t.UdnKrav, 72);
    // (20 * 10 + 30 * 20) / 50 = 16.
    EXPECT_DOUBLE_EQ(t.EftVirkKrav, 16);
    EXPECT_DOUBLE_EQ(t.MinFaktor, 0.5);
    const TOrgGdnTotals later = Supplies(2003);
    EXPECT_DOUBLE_EQ(later.UdnKrav, 72);
    // Value returns 0 for the after-effect from 2003 on, although the events still carry 1000 and
    // 2000.
    EXPECT_DOUBLE_EQ(later.EftVirkKrav, 0);
    // In kilograms, 72 % of 50 N is 36 and 16 % of it is 8; the third number is the N itself.
    EXPECT_EQ(figures->ntNKravPrLagerAndenOrgGdn().Value(2002, 1), (std::array<int32_t, 3>{36, 8, 50}));
}

TEST_F(StoreFiguresTest, WithoutNTheRequirementsAreZeroNotMissing) {
    if (IsSkipped())
        return;
    // The amount is there but the N is 0, so the N-weighted means would divide by zero without the
    // guard in Value.
    PutSupply(1, 2002, D(2002, 1, 1), D(2002, 1, 10), 0, 6000, 1000);
    CreateAtE();
    const TOrgGdnTotals t = Supplies(2002);
    EXPECT_EQ(t.UdnKrav, 0);
    EXPECT_EQ(t.EftVirkKrav, 0);
    EXPECT_EQ(t.MinFaktor, 0);
    EXPECT_DOUBLE_EQ(t.Maengde, 10);
    // A year with no events at all gives zero totals as well, not missing ones.
    EXPECT_EQ(Supplies(2005).Maengde, 0);
}

TEST_F(StoreFiguresTest, OtherOrganicManureBefore1999IsRefused) {
    if (IsSkipped())
        return;
    CreateAtE();
    try {
        figures->ntNKravPrLagerAndenOrgGdn().Value(1998, 1);
        // Reached only when the call returns normally, which would otherwise let the test pass
        // without any exception.
        ADD_FAILURE() << "no error for 1998";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("1999"), std::string::npos);
    }
    // 1999 is the first year accepted, and a store without events gives zeros there, not
    // MissingInt.
    EXPECT_EQ(figures->ntNKravPrLagerAndenOrgGdn().Value(1999, 1), (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(StoreFiguresTest, GrazingIsANegativeShareOfTheProductionByKey) {
    if (IsSkipped())
        return;
    // Ten days at 4 make a production of 40 for reference 5, the base of the percentages below.
    auto production = Event(1, 2004, 0, D(2003, 9, 1), D(2003, 9, 10));
    production.GHN_REF_ID = 5;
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
    // Reference 6 has grazing but no production, so there is nothing to take a share of.
    auto onlyGrazing = Event(4, 2004, 7, D(2004, 6, 1), D(2004, 6, 5), "A");
    onlyGrazing.GHN_REF_ID = 6;
    onlyGrazing.GHN_MAENGDE = 1;
    PutEvent(onlyGrazing);
    CreateAtE();
    // This figure takes no year argument; the harvest year comes from the engine's host.
    engine->Host().SetAar(2004);
    TntGraesPctPrHusdyrHold& f = figures->ntGraesPctPrHusdyrHold();
    // Key "A" covers 10 of the 40: 25 %, returned with a minus sign.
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
    // With a look-back of 2 the figure tries 2004, finds nothing, and stops at 2003, where ten
    // days give 10 units and 20 N.
    const TTilfoersel found = f.Value(2004, 2, 2004, 1);
    EXPECT_DOUBLE_EQ(found.Maengde, 10);
    EXPECT_DOUBLE_EQ(found.N, 20);
    EXPECT_DOUBLE_EQ(found.NPrEnhed, 2);
    // 2008, 2007 and 2006 are tried and hold no supply; 2003 is out of reach, so the result stays
    // at zero.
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
    // Asking twice must hand out the same object, or the kept answer would be lost between calls.
    EXPECT_EQ(&first, &figures->ntNKravPrLagerAndenOrgGdn());
    first.Value(2002, 1);
    // The stamp tells a kept answer from a new computation: equal arguments leave it alone,
    // another year changes it.
    const int32_t stamp = first.GetChangeStamp();
    first.Value(2002, 1);
    EXPECT_EQ(first.GetChangeStamp(), stamp) << "the same question computed again";
    first.Value(2003, 1);
    EXPECT_NE(first.GetChangeStamp(), stamp);

    engine->ResetNoegleTal();
    engine->CreateRegistry();
    // The reference is fetched again after the reset, and first is not used from here on.
    TntNKravPrLagerAndenOrgGdn& second = figures->ntNKravPrLagerAndenOrgGdn();
    int named = 0;
    // Counting by name shows that the new figure stands in the registry once, with no second entry
    // of the same name.
    for (int i = 0; i < engine->Registry().Count(); ++i)
        if (auto* f = dynamic_cast<TNoegleTal*>(engine->Registry().Items(i));
            f && f->Name() == "ntNKravPrLagerAndenOrgGdn")
            ++named;
    EXPECT_EQ(named, 1);
    // 60 % and 10 % of the 20 N put in before the reset.
    EXPECT_EQ(second.Value(2002, 1), (std::array<int32_t, 3>{12, 2, 20}));
}

TEST_F(StoreFiguresTest, AnAnalysisReplacesTheContentsByItsMeasuredOnes) {
    if (IsSkipped())
        return;
    // Before any analysis the ten days sum to Maengde 10, N 20, OrgN1 50, NH4_N 10 and P 5.
    auto supply = Event(1, 2002, 1, D(2002, 1, 1), D(2002, 1, 10));
    supply.GHN_MAENGDE = 1;
    supply.GHN_N = 2;
    supply.GHN_ORGN1 = 5;
    supply.GHN_NH4_N = 1;
    supply.GHN_P = 0.5;
    supply.GHN_UDNKRAV = 6000;
    PutEvent(supply);
    // Not an analysis: its flag is not "J".
    auto draft = Event(2, 2002, 6, D(2002, 1, 5), D(2002, 1, 5), "N");
    // The draft is dated a day before the real analysis, so taking the first type 6 event
    // regardless of its flag would give 90 N.
    draft.GHN_N = 9;
    PutEvent(draft);
    auto analysis = Event(3, 2002, 6, D(2002, 1, 6), D(2002, 1, 6), "J");
    analysis.GHN_N = 3;
    analysis.GHN_NH4_N = -1;
    analysis.GHN_P = 0.2;
    PutEvent(analysis);
    CreateAtE();
    TntOrgGdnPrLager& f = figures->ntOrgGdnPrLager();
    const TOrgGdnTotals measured =
        f.Value(2002, HostAarStart(2002), SlutDato(2002), "", HaendTyper({1}), true, 1);
    // The measured 3 N per unit times 10 units replaces the 20 N of the events.
    EXPECT_DOUBLE_EQ(measured.N, 30);
    // OrgN1 keeps its ratio to N: 50 / 20 * 30 = 75.
    EXPECT_DOUBLE_EQ(measured.OrgN1, 75);
    EXPECT_DOUBLE_EQ(measured.NH4_N, 10) << "a negative content is no measurement";
    EXPECT_DOUBLE_EQ(measured.P, 2);
    // The requirement is weighted by the N before the analysis.
    EXPECT_DOUBLE_EQ(measured.UdnKrav, 60);
    // Asked without the analysis, the same events give their own sums again.
    const TOrgGdnTotals plain = Supplies(2002);
    EXPECT_DOUBLE_EQ(plain.N, 20);
    EXPECT_DOUBLE_EQ(plain.P, 5);
}

TEST_F(StoreFiguresTest, ApplicationsCountByTheirConsumptionsFieldAndYear) {
    if (IsSkipped())
        return;
    PutField(1, 1);
    PutField(2, 2);
    for (int32_t field : {1, 2}) {
        PutFieldYear(field, 2004);
        PutSubField(field, field, 1, 2000, MissingInt);
        PutSubFieldYear(field, 2004, 5.0);
        PutCrop(field * 10, field, 1, 2004);
        PutTreatment(field, field * 10, 2004, D(2004, 4, 1), 5.0, 40, "", 1);
    }
    {
        ODBCSTMT stmt(*connections->MarkdbConn);
        // Field 1 is put in the plan and the other field outside it, so the flag separates the two
        // consumptions.
        stmt.SQLExecDirect(
            "update M_MARKAAR set MAA_GDNPLAN = case MAA_MARK_ID when 1 then 'J' else 'N' end");
        ASSERT_TRUE(stmt.Succeeded());
    }
    // Applications of consumptions 2001 (in the plan), 2002 (outside) and 9999 (none).
    const struct {
        // With daily amounts 1, 2 and 4 over ten days the applications give 10, 20 and 40, so each
        // sum shows which of them were counted.
        int32_t id, consumption;
        double amount;
    } applications[] = {{11, 2001, 1}, {12, 2002, 2}, {13, 9999, 4}};
    for (const auto& a : applications) {
        auto e = Event(a.id, 2004, 3, D(2004, 4, 1), D(2004, 4, 10));
        e.GHN_REF_ID = a.consumption;
        e.GHN_MAENGDE = a.amount;
        PutEvent(e);
    }
    CreateAtE();
    TntOrgGdnPrLager& f = figures->ntOrgGdnPrLager();
    const auto applied = [&](const std::string& text) {
        return f.Value(2004, HostAarStart(2004), SlutDato(2004), text, HaendTyper({3}), false, 1).Maengde;
    };
    // 10 + 20: the application of 9999 drops out even without a text, because its consumption has
    // no row in 2004.
    EXPECT_DOUBLE_EQ(applied(""), 30);
    EXPECT_DOUBLE_EQ(applied("N"), 20);
    EXPECT_DOUBLE_EQ(applied("J"), 10);
    EXPECT_EQ(figures->ntForbrugIGdnPlan().Value(2001, 2004), "J");
    EXPECT_EQ(figures->ntForbrugIGdnPlan().Value(2002, 2004), "N");
    // Asked directly, the flag of an unknown consumption raises. Accepts therefore tests that the
    // consumption exists first, or the sums with a text above would throw.
    EXPECT_THROW(figures->ntForbrugIGdnPlan().Value(9999, 2004), EKvMissingData);
}

TEST_F(StoreFiguresTest, RequirementPercentagesOfALawManureType) {
    if (IsSkipped())
        return;
    auto lgt = test::NullRec<fr::TRec_M_LOVGDNTYPE>(M_LOVGDNTYPE);
    lgt.LGT_NORMNR = 7;
    lgt.LGT_NORMTID = D(2000, 1, 1);
    lgt.LGT_SLUTTID = D(2099, 12, 31);
    lgt.LGT_TYPE = 1;
    // The numbers form a chain: the store's year row names type 7, which names requirement 3 (70
    // %) and after-effect requirement 4 (10 %).
    lgt.LGT_LOVKRAVNR = 3;
    lgt.LGT_LOVEFTERVIRKKRAVNR = 4;
    PutNorm(M_LOVGDNTYPE, lgt);
    auto lvk = test::NullRec<fr::TRec_M_LOVKRAV>(M_LOVKRAV);
    lvk.LVK_LOVKRAVNR = 3;
    lvk.LVK_NORMTID = D(2000, 1, 1);
    lvk.LVK_SLUTTID = D(2099, 12, 31);
    lvk.LVK_KRAV = 70;
    PutNorm(M_LOVKRAV, lvk);
    auto lek = test::NullRec<fr::TRec_M_LOVEFTERVIRKKRAV>(M_LOVEFTERVIRKKRAV);
    lek.LEK_LOVEFTERVIRKKRAVNR = 4;
    lek.LEK_NORMTID = D(2000, 1, 1);
    lek.LEK_SLUTTID = D(2099, 12, 31);
    lek.LEK_KRAV = 10;
    PutNorm(M_LOVEFTERVIRKKRAV, lek);
    // Only these two years get a store row, one on each side of the end of the after-effect
    // requirement.
    for (int32_t year : {2002, 2003}) {
        auto gla = test::NullRec<fr::TRec_M_GDNLAGERAAR>(M_GDNLAGERAAR);
        gla.GLA_GDNLAGER_ID = 1;
        gla.GLA_HOSTAAR = year;
        gla.GLA_GDNTYPENORMNR = 7;
        PutFieldText(gla.GLA_EJENDOM_ID, "1234");
        PutMark(M_GDNLAGERAAR, gla);
    }
    CreateAtE();
    TntNKravPctPrLager& f = figures->ntNKravPctPrLager();
    EXPECT_EQ(f.Value(2002, 1), (std::array<double, 2>{70, 10}));
    // The after-effect is 0 in 2003, not missing, though its norm of 10 is valid until 2099.
    EXPECT_EQ(f.Value(2003, 1), (std::array<double, 2>{70, 0}));
    // Without a store row there is no law type to look up, so both percentages are missing.
    for (int32_t year : {2004, 1998}) {
        const auto none = f.Value(year, 1);
        EXPECT_TRUE(IsMissingFloat(none[0]) && IsMissingFloat(none[1])) << year;
    }
}

TEST_F(StoreFiguresTest, ASupplyLeftOutOfTheStoreNutrientsStillCountsAsSupply) {
    if (IsSkipped())
        return;
    auto marked = Event(1, 2004, 1, D(2004, 1, 1), D(2004, 1, 10), "NNNJ");
    marked.GHN_MAENGDE = 1;
    marked.GHN_N = 2;
    // -1 makes the event's own 6000 count as 60 %, and -2 means that no after-effect requirement
    // applies.
    marked.GHN_LOVKRAVNR = -1;
    marked.GHN_UDNKRAV = 6000;
    marked.GHN_LOVEFTVIRKKRAVNR = -2;
    PutEvent(marked);
    CreateAtE();
    // The "J" in the fourth place takes the supply out of this sum, while the supply figure below
    // does not look at the mark.
    EXPECT_EQ(Supplies(2004).Maengde, 0);
    const TTilfoersel supply = figures->ntTilledtPrLager().Value(2004, 0, 2004, 1);
    EXPECT_DOUBLE_EQ(supply.Maengde, 10);
    // 60 % of the 20 N falls under the event's own utilisation requirement, none under an after-effect.
    EXPECT_DOUBLE_EQ(supply.NUdnKrav, 12);
    EXPECT_DOUBLE_EQ(supply.NEftVirkKrav, 0);
}

} // namespace
} // namespace kv
