// The balance figures of one period.
#include "evledger/balances/balance_figures.h"

#include <cmath>
#include <limits>

#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv::balance {

namespace {

bool ValidNutrient(const TBalancePeriod& p) {
    return p.Nutrient >= 0 && p.Nutrient < kNutrientCount;
}

// A missing figure read as 0 inside a sum.
int32_t Z(int32_t v) {
    // Reading missing as 0 loses the difference between the two, so the sums below test for
    // missing terms before they call this.
    return v == MissingInt ? 0 : v;
}
double Z(double v) {
    return IsMissingFloat(v) ? 0.0 : v;
}
int32_t Z(const TKg& v) {
    return v.value_or(0);
}
bool Missing(int32_t v) {
    return v == MissingInt;
}

// A column figure of the main dataset: missing for an absent row and a NULL column.
int32_t Column(const TBalancePeriod& p, const TKg& v) {
    // The whole condition is tested before the column is read, so a stored 0 comes back as 0 and
    // not as missing.
    return ValidNutrient(p) && p.Present && v ? *v : MissingInt;
}
// Depends on the second dataset's row alone; the main row may be absent.
int32_t Column2(const TBalancePeriod& p, const TKg& v) {
    return ValidNutrient(p) && p.Present2 && v ? *v : MissingInt;
}

// A real quotient taken to the nearest whole number (halves to even), empty when it does not
// fit 32 bits or cannot be had.
std::optional<int32_t> RoundedInt(double x) {
    // The range is tested before rounding so that the conversion to a whole number never sees NaN,
    // infinity or a huge value. The margin of 0.5 lets borderline values through to the exact test
    // below.
    if (!std::isfinite(x) || x > double(std::numeric_limits<int32_t>::max()) + 0.5 ||
        x < double(std::numeric_limits<int32_t>::min()) - 0.5) {
        return std::nullopt;
    }
    const int64_t r = Round(x);
    // 2147483647.5 passes the first test but rounds to the even 2147483648, which is refused here.
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) {
        return std::nullopt;
    }
    return int32_t(r);
}

} // namespace

int32_t CheckedAdd(int32_t a, int32_t b) {
    int32_t r = 0;
    // The builtin reports overflow instead of performing a signed overflow, which is undefined in
    // C++.
    if (__builtin_add_overflow(a, b, &r)) {
        throw EIntOverflow("Integer overflow");
    }
    return r;
}

int32_t CheckedSub(int32_t a, int32_t b) {
    int32_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) {
        throw EIntOverflow("Integer overflow");
    }
    return r;
}

int32_t AegSolgt(const TBalancePeriod& p) {
    return Column(p, p.AegSolgt);
}

int32_t DyrIndkoebt(const TBalancePeriod& p) {
    const int32_t v = Column(p, p.DyrIndkoebt);
    // A purchase of 0 is treated as no purchase, so it cannot by itself make the manure ex animal
    // count as present.
    return v == 0 ? MissingInt : v;
}

int32_t DyrSolgt(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present) {
        return MissingInt;
    }
    // Growth comes from the second dataset and is optional, while the main row is required.
    const bool hasGrowth = p.Present2 && p.Tilvaekst.has_value();
    const int32_t growth = hasGrowth ? *p.Tilvaekst : 0;
    if (!p.Solgt && !p.Besaetningsforskel && !hasGrowth) {
        return MissingInt;
    }
    // A herd that only shrank, with nothing sold and no growth, sold nothing.
    if (Z(p.Solgt) <= 0 && Z(p.Besaetningsforskel) <= 0 && growth <= 0) {
        return MissingInt;
    }
    return CheckedAdd(CheckedAdd(Z(p.Solgt), Z(p.Besaetningsforskel)), growth);
}

// Missing when both feed columns are empty; one filled column is enough, and the other then counts
// 0.
int32_t FoderOpfodret(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present || (!p.Grovfoder && !p.Foder)) {
        return MissingInt;
    }
    return CheckedAdd(Z(p.Grovfoder), Z(p.Foder));
}

// Unlike FoderOpfodret, two empty feed columns give 0 here as long as the row is present. The crop
// production and the efficiency figure build on this variant.
int32_t FoderOpfodretIalt(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present) {
        return MissingInt;
    }
    return CheckedAdd(Z(p.Foder), Z(p.Grovfoder));
}

// What the animals took in less what left in products: feed 1000 + bought 100 - (sold 300 + milk
// 200 + eggs 0) gives 600. The result may be negative, and it is missing only when all five terms
// are.
int32_t HusdyrgoedningAbDyr(const TBalancePeriod& p) {
    const int32_t feed = FoderOpfodret(p), bought = DyrIndkoebt(p), sold = DyrSolgt(p), milk = MaelkSolgt(p),
                  eggs = AegSolgt(p);
    if (Missing(feed) && Missing(bought) && Missing(sold) && Missing(milk) && Missing(eggs)) {
        return MissingInt;
    }
    return CheckedSub(CheckedAdd(Z(feed), Z(bought)), CheckedAdd(CheckedAdd(Z(sold), Z(milk)), Z(eggs)));
}

int32_t HusdyrgoedningIndkoebt(const TBalancePeriod& p) {
    return Column(p, p.HusdyrgoedningIndkoebt);
}

int32_t HusdyrgoedningBehStart(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present || (!p.HusdyrgStartBeh && !p.HusdyrgStartJordb)) {
        return MissingInt;
    }
    return CheckedAdd(Z(p.HusdyrgStartBeh), Z(p.HusdyrgStartJordb));
}

int32_t HusdyrgoedningSolgt(const TBalancePeriod& p) {
    return Column(p, p.HusdyrgoedningSolgt);
}

int32_t HusdyrgoedningBehSlut(const TBalancePeriod& p) {
    // The soil part of the end store lies in the second dataset. It can stand in for an empty main
    // column, but not for an absent main row.
    const bool hasSoil = p.Present2 && p.HusdyrgSlutJordb.has_value();
    if (!ValidNutrient(p) || !p.Present || (!p.HusdyrgSlutBeh && !hasSoil)) {
        return MissingInt;
    }
    return CheckedAdd(Z(p.HusdyrgSlutBeh), hasSoil ? *p.HusdyrgSlutJordb : 0);
}

int32_t HusdyrgoedningUdbragtRegistreret(const TBalancePeriod& p) {
    return Column(p, p.HusdyrgoedningUdbragtRegistreret);
}

int32_t HusdyrgoedningUdbragt(const TBalancePeriod& p) {
    const int32_t exStorage = HusdyrgoedningAbLager(p), bought = HusdyrgoedningIndkoebt(p),
                  start = HusdyrgoedningBehStart(p), sold = HusdyrgoedningSolgt(p),
                  end = HusdyrgoedningBehSlut(p);
    if (Missing(exStorage) && Missing(bought) && Missing(start) && Missing(sold) && Missing(end)) {
        return MissingInt;
    }
    // Each step is checked, so an intermediate sum outside 32 bits raises even if the later
    // subtractions would bring it back in range.
    return CheckedSub(CheckedSub(CheckedAdd(CheckedAdd(Z(exStorage), Z(bought)), Z(start)), Z(sold)), Z(end));
}

int32_t MaelkSolgt(const TBalancePeriod& p) {
    return Column(p, p.MaelkSolgt);
}

int32_t Stroelse(const TBalancePeriod& p) {
    return Column(p, p.Stroelse);
}

int32_t AmmoniakTab(const TBalancePeriod& p) {
    return p.Nutrient == 0 ? Column(p, p.AmmoniakTab) : MissingInt;
}

// SumGraes / DE is the herd's average grazing percentage weighted by DE. With SumGraes 3000, 100
// DE and 9000 kg ex animal, 30 % is dropped on the field: 2700 kg.
int32_t HusdyrgoedningAfsatUnderGraesning(const TBalancePeriod& p) {
    const int32_t exAnimal = HusdyrgoedningAbDyr(p);
    const double de = AntalDE(p);
    if (Missing(exAnimal) || IsMissingFloat(de) || de == 0 || !p.GrazingRow || !p.SumGraes) {
        return MissingInt;
    }
    // The product is taken in floating point, and a result that does not fit becomes missing
    // instead of raising.
    return RoundedInt(*p.SumGraes / de * exAnimal / 100).value_or(MissingInt);
}

// The loss is taken only from manure that was not dropped while grazing. With 9000 kg ex animal,
// 2700 grazing, a loss sum of 1000 and 100 DE, 6300 kg loses 10 %, which is 630 kg. Other
// nutrients than N have no such loss.
int32_t StaldOgLagertab(const TBalancePeriod& p) {
    if (p.Nutrient != 0) {
        return MissingInt;
    }
    const double de = AntalDE(p);
    if (IsMissingFloat(de) || de == 0 || !p.GrazingRow) {
        return MissingInt;
    }
    const int32_t exAnimal = HusdyrgoedningAbDyr(p);
    const int32_t grazing = HusdyrgoedningAfsatUnderGraesning(p);
    // A grazing figure is enough to go on, and an empty loss sum then gives a loss of 0. Without
    // grazing both the loss sum and the manure ex animal are needed.
    if (Missing(grazing) && (!p.SumStaldLagerTab || Missing(exAnimal))) {
        return MissingInt;
    }
    try {
        // Only an overflow of this subtraction turns into missing; one raised inside
        // HusdyrgoedningAbDyr above goes on to the caller.
        const int32_t kept = CheckedSub(Z(exAnimal), Z(grazing));
        return RoundedInt(kept * p.SumStaldLagerTab.value_or(0) / de / 100).value_or(MissingInt);
    } catch (const EIntOverflow&) {
        return MissingInt;
    }
}

// Manure ex animal plus bedding, less what fell on the field and what was lost: 9000 + 400 - 2700
// - 630 gives 6070.
int32_t HusdyrgoedningAbLager(const TBalancePeriod& p) {
    const int32_t exAnimal = HusdyrgoedningAbDyr(p), bedding = Stroelse(p),
                  grazing = HusdyrgoedningAfsatUnderGraesning(p), loss = StaldOgLagertab(p);
    if (Missing(exAnimal) && Missing(bedding) && Missing(grazing) && Missing(loss)) {
        return MissingInt;
    }
    return CheckedSub(CheckedSub(CheckedAdd(Z(exAnimal), Z(bedding)), Z(grazing)), Z(loss));
}

int32_t HusdyrgoedningAbLagerPrDE(const TBalancePeriod& p) {
    const double de = Z(AntalDE(p));
    const int32_t exStorage = HusdyrgoedningAbLager(p);
    if (de <= 0 || Missing(exStorage)) {
        return MissingInt;
    }
    // The dividend fits 32 bits, so the quotient can leave the range only when DE is below 1. That
    // raises here, where the grazing and loss figures would turn missing.
    const std::optional<int32_t> r = RoundedInt(exStorage / de);
    if (!r) {
        throw ERangeError("Range check error");
    }
    return *r;
}

int32_t HandelsGoedning(const TBalancePeriod& p) {
    return Column(p, p.HandelsGoedning);
}

int32_t AndenOrganiskGoedningUdbragt(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present) {
        return 0;
    }
    if (!p.AndenIndkoebt && !p.AndenSolgt && !p.AndenStartBeh && !p.AndenSlutBeh && !p.AndenStartJord &&
        !p.AndenSlutJord) {
        return 0;
    }
    // The sum runs left to right and any step that overflows makes the whole figure 0, so the
    // field's total never fails because of this term.
    try {
        int32_t r = CheckedAdd(Z(p.AndenIndkoebt), Z(p.AndenStartBeh));
        r = CheckedSub(r, Z(p.AndenSolgt));
        r = CheckedAdd(r, Z(p.AndenStartJord));
        r = CheckedSub(r, Z(p.AndenSlutJord));
        return CheckedSub(r, Z(p.AndenSlutBeh));
    } catch (const EIntOverflow&) {
        return 0;
    }
}

int32_t Udsaed(const TBalancePeriod& p) {
    return Column(p, p.Udsaed);
}

int32_t Kvaelstoffiksering(const TBalancePeriod& p) {
    return p.Nutrient == 0 ? Column(p, p.Kvaelstoffiksering) : MissingInt;
}

int32_t Deposition(const TBalancePeriod& p) {
    // A negative nutrient passes this comparison but is refused by Column.
    const int32_t v = p.Nutrient <= 4 ? Column(p, p.Deposition) : MissingInt;
    // Zero and negative amounts are reported as missing, which the field's total then counts as 0.
    return Missing(v) || v <= 0 ? MissingInt : v;
}

int32_t Markvanding(const TBalancePeriod& p) {
    const int32_t v = p.Nutrient <= 4 ? Column(p, p.Markvanding) : MissingInt;
    return Missing(v) || v <= 0 ? MissingInt : v;
}

// Grazing manure was subtracted in the ex storage figure behind HusdyrgoedningUdbragt and is added
// back here, so it counts once. For a valid nutrient without any rows the result is 0.
int32_t TilfoertMarkenIalt(const TBalancePeriod& p) {
    if (!ValidNutrient(p)) {
        return MissingInt;
    }
    // Other organic manure is never missing, so neither is the sum.
    const int32_t terms[] = {HandelsGoedning(p),
                             HusdyrgoedningUdbragt(p),
                             HusdyrgoedningAfsatUnderGraesning(p),
                             AndenOrganiskGoedningUdbragt(p),
                             Udsaed(p),
                             Kvaelstoffiksering(p),
                             Deposition(p),
                             Markvanding(p)};
    int32_t r = 0;
    for (const int32_t t : terms) {
        r = CheckedAdd(r, Z(t));
    }
    return r;
}

// Production is worked out backwards from use: what was fed, strewn and sold plus the change in
// stores, less what was bought. A store going from 200 to 300 thus adds 100.
int32_t AfgroederProduceret(const TBalancePeriod& p) {
    // Sign and figure, in the order of the sum.
    const std::pair<int, int32_t> terms[] = {{+1, FoderOpfodretIalt(p)},
                                             {+1, Stroelse(p)},
                                             {-1, AfgroederBeholdningStart(p)},
                                             {+1, AfgroederBeholdningSlut(p)},
                                             {-1, GrovfoderBeholdningStart(p)},
                                             {+1, GrovfoderBeholdningSlut(p)},
                                             {+1, AfgroederSolgt(p)},
                                             {+1, GrovfoderSolgt(p)},
                                             {-1, IndkoebtFoderHalmOpfodret(p)},
                                             {-1, IndkoebtGrovfoderOpfodret(p)},
                                             {-1, AmmoniakbehandletHalm(p)},
                                             {+1, AmmoniakTab(p)}};
    bool any = false;
    int32_t r = 0;
    for (const auto& [sign, t] : terms) {
        // FoderOpfodretIalt is 0 rather than missing for a present main row, so such a row is
        // enough to give a figure.
        any = any || !Missing(t);
        r = sign > 0 ? CheckedAdd(r, Z(t)) : CheckedSub(r, Z(t));
    }
    return any ? r : MissingInt;
}

// The supplied total is missing only for an invalid nutrient, so a valid one without rows has
// surplus 0, not missing.
int32_t Overskud(const TBalancePeriod& p) {
    const int32_t supplied = TilfoertMarkenIalt(p), produced = AfgroederProduceret(p);
    if (Missing(supplied) && Missing(produced)) {
        return MissingInt;
    }
    return CheckedSub(Z(supplied), Z(produced));
}

int32_t AfgroederBeholdningStart(const TBalancePeriod& p) {
    return Column(p, p.AfgroederBeholdningStart);
}
int32_t AfgroederBeholdningSlut(const TBalancePeriod& p) {
    return Column(p, p.AfgroederBeholdningSlut);
}
int32_t AfgroederSolgt(const TBalancePeriod& p) {
    return Column(p, p.AfgroederSolgt);
}
int32_t GrovfoderBeholdningStart(const TBalancePeriod& p) {
    return Column(p, p.GrovfoderBeholdningStart);
}
int32_t GrovfoderBeholdningSlut(const TBalancePeriod& p) {
    return Column(p, p.GrovfoderBeholdningSlut);
}
int32_t GrovfoderSolgt(const TBalancePeriod& p) {
    return Column(p, p.GrovfoderSolgt);
}
int32_t IndkoebtGrovfoderOpfodret(const TBalancePeriod& p) {
    return Column2(p, p.IndkoebtGrovfoderOpfodret);
}
int32_t IndkoebtFoderHalmOpfodret(const TBalancePeriod& p) {
    return Column2(p, p.IndkoebtFoderHalmOpfodret);
}

int32_t AmmoniakbehandletHalm(const TBalancePeriod& p) {
    return p.Nutrient == 0 ? Column2(p, p.AmmoniakbehandletHalm) : MissingInt;
}

// A stored DE of 0 is passed on as 0, so callers that divide by it must test for that themselves.
double AntalDE(const TBalancePeriod& p) {
    return ValidNutrient(p) && p.Present && p.AntalDE ? *p.AntalDE : MissingFloat;
}

double HusdyrgoedningAbDyrPrDE(const TBalancePeriod& p) {
    const int32_t exAnimal = HusdyrgoedningAbDyr(p);
    // A manure figure that is not missing implies a valid nutrient and a present main row, so the
    // DE column can be read directly.
    if (Missing(exAnimal) || !p.AntalDE || *p.AntalDE == 0) {
        return MissingFloat;
    }
    const double r = exAnimal / *p.AntalDE;
    return std::isfinite(r) ? r : MissingFloat;
}

double DyrketAreal(const TBalancePeriod& p) {
    return ValidNutrient(p) && p.Present && p.DyrketAreal ? *p.DyrketAreal : MissingFloat;
}

double OverskudPrHa(const TBalancePeriod& p) {
    const double area = DyrketAreal(p);
    const int32_t surplus = Overskud(p);
    // The area is tested for 0 before dividing. A surplus of 500 kg on 50 ha gives 10, and a
    // deficit gives a negative figure.
    if (IsMissingFloat(area) || Missing(surplus) || area == 0) {
        return MissingFloat;
    }
    const double r = surplus / area;
    return std::isfinite(r) ? r : MissingFloat;
}

double ReftalPrHa(const TBalancePeriod& p) {
    if (!ValidNutrient(p) || !p.Present) {
        return MissingFloat;
    }
    // A column may also hold the missing marker as a value, which counts as empty here.
    auto given = [](const TKg& v) { return v && *v != MissingInt; };
    if (p.Nutrient == 0) {
        // For N the second column is used only when the first gives nothing; a stored 0 in the
        // first one wins.
        return given(p.RodNMark) ? *p.RodNMark : given(p.RekNMark) ? *p.RekNMark : MissingFloat;
    }
    if (p.Nutrient <= 4) {
        return given(p.RodOverskud) ? *p.RodOverskud : MissingFloat;
    }
    return p.RodOverskudReal && !IsMissingFloat(*p.RodOverskudReal) ? *p.RodOverskudReal : MissingFloat;
}

// Net products in percent of feed: sold 300 - bought 100 + milk 200 + eggs 0 is 400, and with 1000
// kg fed that gives 40. Missing terms count 0, but feed of 0 makes the figure missing.
double NaeringsstofeffektivitetHusdyr(const TBalancePeriod& p) {
    try {
        int32_t out = CheckedSub(Z(DyrSolgt(p)), Z(DyrIndkoebt(p)));
        out = CheckedAdd(CheckedAdd(out, Z(MaelkSolgt(p))), Z(AegSolgt(p)));
        int32_t scaled = 0;
        // The factor 100 is applied in 32 bits, so net products above 21474836 kg give missing.
        if (__builtin_mul_overflow(out, int32_t(100), &scaled)) {
            return MissingFloat;
        }
        const int32_t feed = Z(FoderOpfodretIalt(p));
        return feed == 0 ? MissingFloat : double(scaled) / feed;
    } catch (const EIntOverflow&) {
        return MissingFloat;
    }
}

namespace {

// Without herd totals the herd has no DE, and no reference figure can be had.
bool UsableDE(bool present, double herdDE, const std::vector<TLivestockLine>& lines) {
    return present && !IsMissingFloat(herdDE) && herdDE != 0 && !lines.empty();
}

} // namespace

// An average weighted by DE: 60 DE at 100 and 40 DE at 80 give 9200, over a herd of 100 DE that is
// 92. The divisor is the herd's DE, so a line without a reference figure pulls the average down.
double ReftalPrDE(bool present, double herdDE, const std::vector<TLivestockLine>& lines) {
    if (!UsableDE(present, herdDE, lines)) {
        return MissingFloat;
    }
    double sum = 0;
    for (const TLivestockLine& l : lines) {
        sum += l.AntalDE.value_or(0) * l.ReftalAbDyr.value_or(0);
    }
    return sum / herdDE;
}

double ReftalStaldPrDE(bool present, double herdDE, const std::vector<TLivestockLine>& lines) {
    if (!UsableDE(present, herdDE, lines)) {
        return MissingFloat;
    }
    double sum = 0;
    for (const TLivestockLine& l : lines) {
        if (l.NormAbLager) {
            // Only the share of the year off grass counts: 50 DE at norm 90 with 20 % grazing adds
            // 80 * 4500 / 100 = 3600.
            sum += (100 - l.GraesPct.value_or(0)) * (l.AntalDE.value_or(0) * *l.NormAbLager) / 100;
        }
    }
    return sum / herdDE;
}

// An average of the effect percentages weighted by DE. A herd of 100 DE at 70 % gives 7000; 50
// tonnes with 4 kg N per tonne and 100 kg N per DE add 2 DE, and at 60 % for N 120 more, so 7120 /
// 102 is about 69.8.
double UdnyttelseskravHusdyrgoedning(const TUtilisationPeriod& p) {
    if (p.Nutrient < 0 || p.Nutrient > 2) {
        return 0;
    }
    // The bought manure counts in DE by its nitrogen, whatever the nutrient.
    double de = p.HerdDE;
    double effect = 0;
    for (const TStableLine& s : p.Stables) {
        effect += s.AntalDE * s.NVirkningPct;
    }
    for (const TBoughtOrganicLine& l : p.ManureLines) {
        // A line without kg N per DE cannot be converted to DE, so it is left out of both sums.
        if (l.KgNPrDE != 0) {
            de += l.Tonnes * l.KgNPrTon / l.KgNPrDE;
            effect += l.Tonnes * l.KgPrTon / l.KgNPrDE * l.NVirkningPct;
        }
    }
    for (const TBoughtOrganicSum& s : p.ManureSums) {
        if (s.KgNPrDE != 0) {
            // The cast keeps the division from dropping the fraction of a DE.
            de += double(s.KgN) / s.KgNPrDE;
            effect += double(s.Kg) / s.KgNPrDE * (s.Eftvirkkrav + s.Udnkrav);
        }
    }
    return de != 0 ? effect / de : 0;
}

// Weighted by kg of the nutrient instead of DE: 10 tonnes at 5 kg and 40 % give 2000, a sum row of
// 100 kg at 55 % gives 5500, and over 150 kg that is 50. The divisor is the period's stored
// OtherKons, not a total of these lines.
double UdnyttelseskravAndenOrgGoedning(const TUtilisationPeriod& p) {
    if (p.Nutrient < 0 || p.Nutrient > 2 || p.OtherKons == 0) {
        return 0;
    }
    double effect = 0;
    for (const TBoughtOrganicLine& l : p.OtherLines) {
        effect += l.Tonnes * l.KgPrTon * l.NVirkningPct;
    }
    for (const TBoughtOrganicSum& s : p.OtherSums) {
        effect += (s.Eftvirkkrav + s.Udnkrav) * s.Kg;
    }
    const double r = effect / p.OtherKons;
    return std::isfinite(r) ? r : 0;
}

} // namespace kv::balance
