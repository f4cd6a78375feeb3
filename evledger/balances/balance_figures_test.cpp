/*
 * Checks the pure balance functions on hand-filled TBalancePeriod and TUtilisationPeriod values,
 * with no database behind them. WorkedExample supplies one consistent set of inputs; most tests
 * copy it, change a field or two and compare the result with a figure worked out by hand. The
 * figures build on each other, from feed to manure ex animal, ex storage, applied, field supply
 * and surplus, so one wrong step shows in the later figures as well. The other tests fix the
 * edges: what counts as missing and what as zero, which nutrients have which figures, how halves
 * round, and what happens when a sum leaves 32 bits.
 */
#include "evledger/balances/balance_figures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/platform_errors.h"

namespace kv::balance {
namespace {

// One period of N with every kind of input of the balances.
TBalancePeriod WorkedExample() {
    // Fields not set here stay without a value. That is why TheWorkedExample expects AegSolgt and
    // Markvanding to be missing, while the other organic manure gives 0.
    TBalancePeriod p;
    p.Nutrient = 0;
    p.Present = p.Present2 = p.GrazingRow = true;
    p.Grovfoder = 5000;
    p.Foder = 15000;
    p.DyrIndkoebt = 200;
    p.Solgt = 1500;
    p.Besaetningsforskel = 100;
    p.Tilvaekst = 400;
    p.MaelkSolgt = 3000;
    p.AntalDE = 100;
    // Both sums are percentages weighted by DE, one product per livestock line. Divided by AntalDE
    // they give the herd's average: 2000 / 100 = 20 % on grass and 2500 / 100 = 25 % loss.
    p.SumGraes = 0 * 60 + 50 * 40;
    p.SumStaldLagerTab = 25 * 60 + 25 * 40;
    p.Stroelse = 300;
    p.HusdyrgoedningIndkoebt = 1000;
    p.HusdyrgStartBeh = 500;
    p.HusdyrgoedningSolgt = 2000;
    p.HusdyrgSlutBeh = 600;
    p.HandelsGoedning = 10000;
    p.Udsaed = 150;
    p.Kvaelstoffiksering = 800;
    p.Deposition = 1500;
    p.AfgroederBeholdningStart = 4000;
    p.AfgroederBeholdningSlut = 3000;
    p.GrovfoderBeholdningStart = 2000;
    p.GrovfoderBeholdningSlut = 2500;
    p.AfgroederSolgt = 6000;
    p.GrovfoderSolgt = 500;
    p.IndkoebtFoderHalmOpfodret = 9000;
    p.IndkoebtGrovfoderOpfodret = 1000;
    p.DyrketAreal = 100;
    return p;
}

// The two livestock lines: 60 DE (type 120 kg, none on grass, 100 kg ex storage) and 40 DE (80,
// half the year on grass, 60).
std::vector<TLivestockLine> WorkedLines() {
    // The DE add up to the AntalDE of WorkedExample, and the 50 % on grass of the second line is
    // the one in SumGraes, so the two sets of inputs describe the same herd.
    return {{60.0, 0, 120.0, 100.0}, {40.0, 50, 80.0, 60.0}};
}

// The expected chain: feed 20000 + 200 bought - 2000 animals - 3000 milk = 15200 ex animal.
// Grazing takes 20 %, 3040, and the loss 25 % of the remaining 12160, also 3040. With 300 bedding
// that leaves 9420 ex storage, and + 1000 + 500 - 2000 - 600 = 8320 applied. Field supply is 3040
// + 8320 + 10000 + 150 + 800 + 1500 = 23810; less the 16300 produced it gives the surplus 7510.
TEST(BalanceFigures, TheWorkedExample) {
    const TBalancePeriod p = WorkedExample();
    const struct {
        const char* figure;
        int32_t (*f)(const TBalancePeriod&);
        int32_t kg;
    } ints[] = {{"HusdyrgoedningAbDyr", HusdyrgoedningAbDyr, 15200},
                {"HusdyrgoedningAfsatUnderGraesning", HusdyrgoedningAfsatUnderGraesning, 3040},
                {"StaldOgLagertab", StaldOgLagertab, 3040},
                {"HusdyrgoedningAbLager", HusdyrgoedningAbLager, 9420},
                {"HusdyrgoedningAbLagerPrDE", HusdyrgoedningAbLagerPrDE, 94},
                {"HusdyrgoedningUdbragt", HusdyrgoedningUdbragt, 8320},
                {"TilfoertMarkenIalt", TilfoertMarkenIalt, 23810},
                {"AfgroederProduceret", AfgroederProduceret, 16300},
                {"Overskud", Overskud, 7510},
                {"FoderOpfodret", FoderOpfodret, 20000},
                {"DyrSolgt", DyrSolgt, 2000},
                {"HusdyrgoedningBehStart", HusdyrgoedningBehStart, 500},
                {"HusdyrgoedningBehSlut", HusdyrgoedningBehSlut, 600},
                {"AegSolgt", AegSolgt, MissingInt},
                {"Markvanding", Markvanding, MissingInt},
                {"AndenOrganiskGoedningUdbragt", AndenOrganiskGoedningUdbragt, 0}};
    for (const auto& c : ints) {
        EXPECT_EQ(c.f(p), c.kg) << c.figure;
    }
    // By hand: 15200 / 100 DE = 152; 7510 / 100 ha = 75.1; (2000 + 3000 - 200) / 20000 = 24 %. The
    // references are (60 x 120 + 40 x 80) / 100 = 104 and, with the second line half the year on
    // grass, (60 x 100 + 40 x 60 x 0.5) / 100 = 72.
    EXPECT_DOUBLE_EQ(HusdyrgoedningAbDyrPrDE(p), 152.0);
    EXPECT_DOUBLE_EQ(OverskudPrHa(p), 75.1);
    EXPECT_DOUBLE_EQ(NaeringsstofeffektivitetHusdyr(p), 24.0);
    EXPECT_DOUBLE_EQ(ReftalPrDE(true, AntalDE(p), WorkedLines()), 104.0);
    EXPECT_DOUBLE_EQ(ReftalStaldPrDE(true, AntalDE(p), WorkedLines()), 72.0);

    // Both stable lines carry 60 + 10 = 70 %, so the DE-weighted average is 70 whatever the split.
    // Nothing is filled in for other organic manure, which therefore gives 0.
    TUtilisationPeriod u;
    u.HerdDE = 100;
    u.Stables = {{60, 60 + 10}, {40, 60 + 10}};
    EXPECT_DOUBLE_EQ(UdnyttelseskravHusdyrgoedning(u), 70.0);
    EXPECT_DOUBLE_EQ(UdnyttelseskravAndenOrgGoedning(u), 0.0);
}

// The herd difference alone cannot make a sale, but once something is sold it counts with its
// sign: 10 - 50 = -40.
TEST(BalanceFigures, AnimalsSoldEggsAndHalves) {
    TBalancePeriod p;
    p.Present = p.Present2 = true;
    p.Besaetningsforskel = -50;
    EXPECT_EQ(DyrSolgt(p), MissingInt) << "a herd that only shrank sold nothing";
    p.Solgt = 10;
    EXPECT_EQ(DyrSolgt(p), -40);

    p = TBalancePeriod{};
    p.Present = true;
    // Zero is treated differently by the two figures: no animals bought is reported as missing,
    // while zero eggs sold stays 0.
    p.DyrIndkoebt = 0;
    p.AegSolgt = 0;
    EXPECT_EQ(DyrIndkoebt(p), MissingInt);
    EXPECT_EQ(AegSolgt(p), 0);

    // sum(grazing % x DE) / DE x manure ex animal / 100, halves to the even neighbour.
    for (const auto& [exAnimal, grazing] : {std::pair{1250, 12}, {1350, 14}, {1150, 12}, {-1250, -12}}) {
        // With 100 / 100 DE = 1 % on grass, 1250 gives 12.5 and rounds to 12, 1350 gives 13.5 and
        // rounds to 14, 1150 gives 11.5 and rounds to 12. Rounding halves up would give 13 for the
        // first case.
        p = TBalancePeriod{};
        p.Present = p.GrazingRow = true;
        p.AntalDE = 100;
        p.SumGraes = 100;
        p.Foder = exAnimal;
        EXPECT_EQ(HusdyrgoedningAfsatUnderGraesning(p), grazing) << exAnimal;
    }
}

// Every input is given a value first, so a missing result further down comes from the nutrient
// number and not from an empty field.
TEST(BalanceFigures, WhichNutrientsHaveWhichFigures) {
    TBalancePeriod p = WorkedExample();
    p.AmmoniakTab = 40;
    p.AmmoniakbehandletHalm = 90;
    p.Markvanding = 70;
    EXPECT_EQ(AmmoniakTab(p), 40);
    EXPECT_EQ(AmmoniakbehandletHalm(p), 90);
    EXPECT_EQ(Markvanding(p), 70);
    // Nutrients 1 to 6 have none of the four N figures, and deposition and field watering stop
    // after nutrient 4.
    for (int nutrient = 1; nutrient < 7; ++nutrient) {
        p.Nutrient = nutrient;
        for (auto* f : {AmmoniakTab, Kvaelstoffiksering, AmmoniakbehandletHalm, StaldOgLagertab}) {
            EXPECT_EQ(f(p), MissingInt) << nutrient;
        }
        EXPECT_EQ(Deposition(p), nutrient <= 4 ? 1500 : MissingInt) << nutrient;
        EXPECT_EQ(Markvanding(p), nutrient <= 4 ? 70 : MissingInt) << nutrient;
    }
    p.Nutrient = 0;
    // For N both figures exist, yet a stored zero or negative amount is still reported as missing.
    for (const int32_t v : {0, -5}) {
        p.Deposition = v;
        p.Markvanding = v;
        EXPECT_EQ(Deposition(p), MissingInt) << v;
        EXPECT_EQ(Markvanding(p), MissingInt) << v;
    }

    // A nutrient outside 0..6: every figure missing, other organic manure 0.
    p = WorkedExample();
    // Other organic manure gets an input here, so the 0 expected below shows that the nutrient was
    // refused and not that nothing was bought.
    p.AndenIndkoebt = 100;
    p.Nutrient = 7;
    for (auto* f :
         {HusdyrgoedningAbDyr, HusdyrgoedningAbLager, TilfoertMarkenIalt, Overskud, AfgroederProduceret,
          HandelsGoedning, DyrSolgt, HusdyrgoedningUdbragt, IndkoebtGrovfoderOpfodret}) {
        EXPECT_EQ(f(p), MissingInt);
    }
    for (auto* f : {AntalDE, DyrketAreal, OverskudPrHa, ReftalPrHa, NaeringsstofeffektivitetHusdyr,
                    HusdyrgoedningAbDyrPrDE}) {
        EXPECT_TRUE(IsMissingFloat(f(p)));
    }
    EXPECT_EQ(AndenOrganiskGoedningUdbragt(p), 0);
}

// Every integer figure, by name.
const std::vector<std::pair<const char*, int32_t (*)(const TBalancePeriod&)>>& AllIntegerFigures() {
    // Built once on first use and shared afterwards. The name goes with each function because the
    // absent-row test picks its exceptions by name and prints the name on failure.
    static const std::vector<std::pair<const char*, int32_t (*)(const TBalancePeriod&)>> all = {
        {"AegSolgt", AegSolgt},
        {"DyrIndkoebt", DyrIndkoebt},
        {"DyrSolgt", DyrSolgt},
        {"FoderOpfodret", FoderOpfodret},
        {"FoderOpfodretIalt", FoderOpfodretIalt},
        {"HusdyrgoedningAbDyr", HusdyrgoedningAbDyr},
        {"HusdyrgoedningIndkoebt", HusdyrgoedningIndkoebt},
        {"HusdyrgoedningBehStart", HusdyrgoedningBehStart},
        {"HusdyrgoedningSolgt", HusdyrgoedningSolgt},
        {"HusdyrgoedningBehSlut", HusdyrgoedningBehSlut},
        {"HusdyrgoedningUdbragtRegistreret", HusdyrgoedningUdbragtRegistreret},
        {"HusdyrgoedningUdbragt", HusdyrgoedningUdbragt},
        {"MaelkSolgt", MaelkSolgt},
        {"Stroelse", Stroelse},
        {"AmmoniakTab", AmmoniakTab},
        {"HusdyrgoedningAfsatUnderGraesning", HusdyrgoedningAfsatUnderGraesning},
        {"StaldOgLagertab", StaldOgLagertab},
        {"HusdyrgoedningAbLager", HusdyrgoedningAbLager},
        {"HusdyrgoedningAbLagerPrDE", HusdyrgoedningAbLagerPrDE},
        {"HandelsGoedning", HandelsGoedning},
        {"AndenOrganiskGoedningUdbragt", AndenOrganiskGoedningUdbragt},
        {"Udsaed", Udsaed},
        {"Kvaelstoffiksering", Kvaelstoffiksering},
        {"Deposition", Deposition},
        {"Markvanding", Markvanding},
        {"TilfoertMarkenIalt", TilfoertMarkenIalt},
        {"AfgroederProduceret", AfgroederProduceret},
        {"Overskud", Overskud},
        {"AfgroederBeholdningStart", AfgroederBeholdningStart},
        {"AfgroederBeholdningSlut", AfgroederBeholdningSlut},
        {"AfgroederSolgt", AfgroederSolgt},
        {"GrovfoderBeholdningStart", GrovfoderBeholdningStart},
        {"GrovfoderBeholdningSlut", GrovfoderBeholdningSlut},
        {"GrovfoderSolgt", GrovfoderSolgt},
        {"IndkoebtGrovfoderOpfodret", IndkoebtGrovfoderOpfodret},
        {"IndkoebtFoderHalmOpfodret", IndkoebtFoderHalmOpfodret},
        {"AmmoniakbehandletHalm", AmmoniakbehandletHalm}};
    return all;
}

// A default period has none of its presence flags set, which is what a row number beyond the
// member's periods leads to.
TEST(BalanceFigures, AnAbsentRowIsMissingButTheFieldSupplyAndSurplusAreZero) {
    const TBalancePeriod absent; // a member with one period: rows 2 and 3
    for (const auto& [name, f] : AllIntegerFigures()) {
        const std::string n = name;
        // These three start from zero and add what is there, so an absent row gives 0; the
        // remaining integer figures report missing.
        const bool zero = n == "AndenOrganiskGoedningUdbragt" || n == "TilfoertMarkenIalt" || n == "Overskud";
        EXPECT_EQ(f(absent), zero ? 0 : MissingInt) << name;
    }
    for (auto* f : {AntalDE, HusdyrgoedningAbDyrPrDE, DyrketAreal, OverskudPrHa, ReftalPrHa,
                    NaeringsstofeffektivitetHusdyr}) {
        EXPECT_TRUE(IsMissingFloat(f(absent)));
    }
    EXPECT_TRUE(IsMissingFloat(ReftalPrDE(false, 100, WorkedLines())));
    EXPECT_TRUE(IsMissingFloat(ReftalStaldPrDE(false, 100, WorkedLines())));
}

// Without DE there is no grazing or loss percentage, and both amounts are missing. Ex storage then
// takes them as nothing: 15200 + 300 bedding = 15500. Figures per DE have no divisor and are
// missing too.
TEST(BalanceFigures, LinesWithoutAnimalUnitsStillGiveManureExAnimalAndExStorage) {
    TBalancePeriod p = WorkedExample();
    p.AntalDE = 0;
    p.SumGraes = 0;
    p.SumStaldLagerTab = 0;
    EXPECT_EQ(HusdyrgoedningAbDyr(p), 15200);
    EXPECT_EQ(HusdyrgoedningAbLager(p), 15500);
    EXPECT_EQ(HusdyrgoedningAfsatUnderGraesning(p), MissingInt);
    EXPECT_EQ(StaldOgLagertab(p), MissingInt);
    EXPECT_EQ(HusdyrgoedningAbLagerPrDE(p), MissingInt);
    EXPECT_TRUE(IsMissingFloat(HusdyrgoedningAbDyrPrDE(p)));
    EXPECT_TRUE(IsMissingFloat(ReftalPrDE(true, 0, WorkedLines())));
    EXPECT_TRUE(IsMissingFloat(ReftalStaldPrDE(true, 0, WorkedLines())));

    // Mended: lines without herd totals have no DE, so no reference figure (dividing by the
    // missing marker gave about 0).
    p.AntalDE.reset();
    EXPECT_TRUE(IsMissingFloat(AntalDE(p)));
    EXPECT_TRUE(IsMissingFloat(ReftalPrDE(true, AntalDE(p), WorkedLines())));
    EXPECT_TRUE(IsMissingFloat(ReftalStaldPrDE(true, AntalDE(p), WorkedLines())));
    EXPECT_TRUE(IsMissingFloat(ReftalPrDE(true, 100, {})));
}

// For N, RodNMark goes before RekNMark, and both an empty value and the missing marker in RodNMark
// fall back to RekNMark.
TEST(BalanceFigures, ReferencePerHectareAndArea) {
    TBalancePeriod p = WorkedExample();
    p.RekNMark = 55;
    for (const TKg& rod : {TKg(), TKg(MissingInt)}) {
        p.RodNMark = rod;
        EXPECT_DOUBLE_EQ(ReftalPrHa(p), 55.0);
    }
    p.RodNMark = 61;
    EXPECT_DOUBLE_EQ(ReftalPrHa(p), 61.0);
    p.RekNMark = MissingInt;
    p.RodNMark.reset();
    EXPECT_TRUE(IsMissingFloat(ReftalPrHa(p)));
    // The source of the reference changes with the nutrient: nutrient 1 reads the whole-number
    // RodOverskud and nutrient 5 the fractional RodOverskudReal, as ReadPeriod fills them.
    p.Nutrient = 1;
    p.RodOverskud = 3;
    EXPECT_DOUBLE_EQ(ReftalPrHa(p), 3.0);
    p.Nutrient = 5;
    p.RodOverskudReal = 0.25;
    EXPECT_DOUBLE_EQ(ReftalPrHa(p), 0.25);
    p.RodOverskudReal = MissingFloat;
    EXPECT_TRUE(IsMissingFloat(ReftalPrHa(p)));

    p = WorkedExample();
    // A zero area and an unknown area both leave the surplus per hectare missing, so nothing is
    // divided by zero.
    p.DyrketAreal = 0;
    EXPECT_TRUE(IsMissingFloat(OverskudPrHa(p)));
    p.DyrketAreal.reset();
    EXPECT_TRUE(IsMissingFloat(OverskudPrHa(p)));
}

// The way overflow is reported differs by figure: plain sums raise, the efficiency and the loss
// turn missing, and other organic manure falls back to 0. Callers of each figure depend on its own
// way.
TEST(BalanceFigures, SumsBeyondThirtyTwoBitsRaiseAndNeverWrap) {
    TBalancePeriod p = WorkedExample();
    // The 5000 kg of Grovfoder on top of the largest 32-bit value is enough to overflow. The error
    // passes up through manure ex animal to the field supply, but the efficiency turns it into
    // missing.
    p.Foder = std::numeric_limits<int32_t>::max();
    EXPECT_THROW(FoderOpfodret(p), EIntOverflow);
    EXPECT_THROW(HusdyrgoedningAbDyr(p), EIntOverflow);
    EXPECT_THROW(TilfoertMarkenIalt(p), EIntOverflow);
    EXPECT_TRUE(IsMissingFloat(NaeringsstofeffektivitetHusdyr(p)));

    // The efficiency's numerator times 100 leaves 32 bits.
    p = WorkedExample();
    // 30000000 itself fits, but times 100 it is 3000000000, above the limit of 2147483647.
    p.MaelkSolgt = 30000000;
    EXPECT_TRUE(IsMissingFloat(NaeringsstofeffektivitetHusdyr(p)));
    // Other organic manure that overflows gives 0.
    p = WorkedExample();
    p.AndenIndkoebt = std::numeric_limits<int32_t>::max();
    p.AndenStartBeh = 1;
    EXPECT_EQ(AndenOrganiskGoedningUdbragt(p), 0);
    // The loss's product that leaves 32 bits is missing; ex storage per DE raises.
    p = WorkedExample();
    // 1e12 / 100 DE is a loss of 1e10 %, and that share of 12160 kg is far outside 32 bits.
    p.SumStaldLagerTab = 1e12;
    EXPECT_EQ(StaldOgLagertab(p), MissingInt);
    p = WorkedExample();
    // Without the grazing row nothing is deducted, so ex storage stays 15500 and only the last
    // division, 15500 / 1e-6 = 1.55e10, goes out of range.
    p.AntalDE = 1e-6;
    p.GrazingRow = false;
    EXPECT_THROW(HusdyrgoedningAbLagerPrDE(p), ERangeError);
}

// Purchases and opening stocks add, sales and closing stocks subtract: 700 + 100 + 50 - 300 - 20 -
// 30 = 500. The field supply grows by the same 500.
TEST(BalanceFigures, OtherOrganicManureApplied) {
    TBalancePeriod p = WorkedExample();
    p.AndenIndkoebt = 700;
    p.AndenStartBeh = 100;
    p.AndenSolgt = 300;
    p.AndenStartJord = 50;
    p.AndenSlutJord = 20;
    p.AndenSlutBeh = 30;
    EXPECT_EQ(AndenOrganiskGoedningUdbragt(p), 500);
    EXPECT_EQ(TilfoertMarkenIalt(p), 23810 + 500);
}

// A line without a norm adds nothing above the division line, while the DE below it stay the full
// 100.
TEST(BalanceFigures, ReferenceFiguresPerAnimalUnit) {
    // Animal types the norms lack count 0: the figure is 0, not missing.
    EXPECT_DOUBLE_EQ(ReftalPrDE(true, 100, {{60.0, 0, {}, {}}, {40.0, 0, {}, {}}}), 0.0);
    // No norm valid in the period, and a line all year on grass, add nothing.
    EXPECT_DOUBLE_EQ(ReftalStaldPrDE(true, 100, {{50.0, 0, 120.0, {}}, {50.0, 100, 80.0, 60.0}}), 0.0);
    // A period without lines gives one line of NULLs.
    EXPECT_DOUBLE_EQ(ReftalPrDE(true, 100, {{}}), 0.0);
}

TEST(BalanceFigures, UtilisationRequirements) {
    TUtilisationPeriod u;
    u.HerdDE = 100;
    // 60 x 70 / 100 = 42: the 40 DE without an effect still count in the divisor and pull the
    // average down.
    u.Stables = {{60, 70}, {40, 0}}; // an unknown stable system counts 0 %
    EXPECT_DOUBLE_EQ(UdnyttelseskravHusdyrgoedning(u), 42.0);

    // Bought manure in DE by its N: 10 t x 5 kg / 25 kg per DE = 2 DE, and 300 kg / 3 = 100 DE; a
    // line without kg N per DE counts nowhere.
    u.ManureLines = {{10, 4, 5, 25, 70}, {10, 4, 5, 0, 70}};
    u.ManureSums = {{150, 300, 3, 50, 20}};
    // (60 x 70 + 10 x 4 / 25 x 70 + 150 / 3 x 70) / (100 + 2 + 100)
    EXPECT_DOUBLE_EQ(UdnyttelseskravHusdyrgoedning(u), (4200 + 112 + 3500) / 202.0);

    // The bought manure from above is still in place, so the zeros come from the nutrient: the
    // requirements exist for nutrients 0 to 2 only.
    for (int nutrient = 3; nutrient < 7; ++nutrient) {
        u.Nutrient = nutrient;
        EXPECT_EQ(UdnyttelseskravHusdyrgoedning(u), 0.0) << nutrient;
        EXPECT_EQ(UdnyttelseskravAndenOrgGoedning(u), 0.0) << nutrient;
    }
    EXPECT_EQ(UdnyttelseskravHusdyrgoedning(TUtilisationPeriod{}), 0.0) << "no herd totals, no bought manure";

    TUtilisationPeriod o;
    // Other organic manure is weighted by kg, not DE, so the 0 kg N per DE in the line does not
    // matter. The sum line's 45 + 5 gives 50 %, and (1000 + 2000) / 60 = 50. Until OtherKons
    // supplies the divisor the result is 0.
    o.Nutrient = 1;
    o.OtherLines = {{10, 2, 6, 0, 50}};
    o.OtherSums = {{40, 0, 0, 45, 5}};
    EXPECT_EQ(UdnyttelseskravAndenOrgGoedning(o), 0.0) << "detail lines only";
    o.OtherKons = 60;
    EXPECT_DOUBLE_EQ(UdnyttelseskravAndenOrgGoedning(o), (10 * 2 * 50 + 50 * 40) / 60.0);
}

} // namespace
} // namespace kv::balance
