// The grazing totals of a property-year.
#include "fieldplan/ravn/grazing_totals.h"

#include <algorithm>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

int32_t RavnDaysInclusive(int32_t from, int32_t to) {
    // Day numbers of the RAVN date leave gaps between months; the calendar is counted here.
    const TDateTime a = DateRecToDateTime(RavnDateToDateRec(from));
    const TDateTime b = DateRecToDateTime(RavnDateToDateRec(to));
    // The difference counts the steps between the dates and the 1 adds the first day: 28 February
    // to 1 March 2004 is 2 steps, so 3 days.
    return static_cast<int32_t>(b - a) + 1;
}

std::optional<std::pair<int32_t, int32_t>> ClipGrazingPeriod(int32_t start, int32_t end, int32_t periodStart,
                                                             int32_t periodEnd) {
    // Dates written as yyyymmdd sort as plain integers. Both comparisons are strict, so a period
    // that shares a single day with the counted one is kept.
    if (start > periodEnd || end < periodStart)
        return std::nullopt;
    return std::pair{std::max(start, periodStart), std::min(end, periodEnd)};
}

namespace {

double Weight(int32_t from, int32_t to, int32_t hours, int32_t animals) {
    // The divisions keep their fractions: 304 days of 12 hours with 20 animals give 304 / 365 ×
    // 0.5 × 2, about 0.83.
    return UndefMul(UndefMul(UndefDivInt(RavnDaysInclusive(from, to), 365), UndefDivInt(hours, 24)),
                    UndefDivInt(animals, 10));
}

} // namespace

std::vector<double> GrazingWeights(int32_t from, int32_t to, int32_t hours, int32_t animals,
                                   std::span<const fr::TRec_M_PRODUKTIONSPROFIL> profiles) {
    std::vector<double> weights;
    for (const fr::TRec_M_PRODUKTIONSPROFIL& p : profiles) {
        const int32_t start = DateRecToRavnDate(p.PPR_STARTDATO);
        const int32_t end = DateRecToRavnDate(p.PPR_SLUTDATO);
        if (start <= to && end >= from)
            weights.push_back(Weight(std::max(start, from), std::min(end, to), hours, p.PPR_ANTAL));
    }
    // The holding's own animals count only when no profile overlaps. Once one does, days outside
    // the profiles add no weight.
    if (weights.empty())
        weights.push_back(Weight(from, to, hours, animals));
    return weights;
}

void AddGrazing(TGrazeValues& totals, double weight, const fr::TRec_KO_HUSDYRTYPE_KV& type) {
    // The order here fixes the meaning of the positions in TGrazeValues. GrazingRemovalRow reads
    // them by the same index, so the two must change together.
    const double figures[] = {type.DKHDT_DE_FAKTOR, type.DKHDT_KG_HA, type.DKHDT_KG_N, type.DKHDT_KG_P,
                              type.DKHDT_KG_K};
    for (size_t i = 0; i < totals.size(); ++i)
        totals[i] = UndefAdd(totals[i], UndefMul(weight, RavnToReal(figures[i])));
}

double GrazingShare(int32_t udbindGrp, double cropRemoval, double subFieldArea, double udbTot1,
                    double udbTot2) {
    if (udbindGrp == 1)
        return UndefDiv(cropRemoval, udbTot1);
    if (udbindGrp == 2)
        return UndefDiv(subFieldArea, udbTot2);
    return MissingFloat;
}

std::optional<fr::TRec_AAD_BE_UDBIND> GrazingRemovalRow(int32_t mrkId, double share,
                                                        const TGrazeValues& totals) {
    if (IsMissingFloat(share))
        return std::nullopt;
    const auto part = [&](size_t i) { return RealToRavn0(UndefMul(share, totals[i])); };
    const fr::TRec_AAD_BE_UDBIND row{mrkId, part(0), part(1), part(2), part(3), part(4)};
    // N, P and K above 0 are not enough for a row. The test runs on the converted values, where a
    // missing total has become 0.
    if (!(row.DAUBI_MAENGDE > 0 || row.DAUBI_ANTAL_DE > 0))
        return std::nullopt;
    return row;
}

std::optional<int32_t> GrazingGroup(int32_t udbindKategori, std::string& reason) {
    if (udbindKategori == 1 || udbindKategori == 2)
        return udbindKategori;
    // The reason is set only on failure; on success the caller's text stays untouched.
    reason = udbindKategori == RavnMissing ? "UDEFINERET" : std::to_string(udbindKategori) + " er ukendt";
    return std::nullopt;
}

} // namespace kv
