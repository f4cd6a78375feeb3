// Summing a store's manure events over a period.
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"

#include <algorithm>
#include <cmath>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/transferfigures/forbrug_i_gdn_plan.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// Sums a store's manure events over a period, counting for each event only the days it shares with
// that period. Value walks one or more harvest years, takes event positions by type from the lists
// kept in events_, drops what the marks, the dates or Accepts rule out, and passes the rest to
// AddEvent. While the sums run, the requirement and factor fields hold products with N. They
// become means at the end of Value, divided by the N summed before AnvendAnalyse replaced it.
constexpr const char* Figure = "ntOrgGdnPrLager";

using TEvent = fr::TRec_M_HUSDYRGDNHAEND;

TDateTime Day(const TDateRec& d) {
    return EncodeDate(d.year, d.month, d.day);
}

// Walks the struct as 13 doubles from Maengde to MinFaktor, so a field added to TOrgGdnTotals
// changes the count here too.
void AddTotals(TOrgGdnTotals& sum, const TOrgGdnTotals& t) {
    double* s = &sum.Maengde;
    const double* x = &t.Maengde;
    for (int i = 0; i < 13; ++i)
        s[i] = UndefAdd(s[i], x[i]);
}

} // namespace

TntOrgGdnPrLager::TntOrgGdnPrLager(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures)
    : TNoegleTal(engine, std::move(name)), figures_(figures) {
    Subscribe(RequiredBufferOf<TKvBuffer>(M_HUSDYRGDNHAEND, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_GDNLAGER, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKFORBRUG, Figure));
}

bool TntOrgGdnPrLager::Accepts(const void* event, uint8_t eventTypes, const std::string& text, int32_t year,
                               int32_t eventYear) {
    // Only the exact set {3}, value 8, is filtered; {1, 3} has the value 10 and lets its
    // applications through untested.
    if (eventTypes != HaendTyper({3}))
        return true;
    const auto& e = *static_cast<const TEvent*>(event);
    // The year's own consumptions first: one that is gone is no application of the year, where
    // its fertiliser-plan flag would raise.
    if (!IsMissingInt(year) &&
        IsMissingInt(
            YearPositionOfId(RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, Figure), e.GHN_REF_ID, year)))
        return false;
    if (!text.empty() &&
        figures_.ntForbrugIGdnPlan().Value(e.GHN_REF_ID, eventYear).substr(0, 1) != text.substr(0, 1))
        return false;
    return true;
}

TOrgGdnTotals TntOrgGdnPrLager::Value(int32_t year, const TDateRec& periodStart, const TDateRec& periodEnd,
                                      const std::string& text, uint8_t eventTypes, bool useAnalysis,
                                      int32_t lagerId) {
    // The lists hold positions in the event buffer, so they are dropped before use once the figure
    // is dirty.
    if (IsDirty())
        events_.Clear();
    TOrgGdnTotals totals;
    // Type 6 goes before the comparison with {3} below, so {3, 6} counts as type 3 alone and {6}
    // becomes an empty set.
    eventTypes = static_cast<uint8_t>(eventTypes & ~(1u << 6));
    constexpr double Percent = 1.0 / 100;
    int32_t first = year, last = year;
    if (IsMissingInt(year)) {
        first = DatoToHostAar(periodStart);
        last = DatoToHostAar(periodEnd);
    } else if (eventTypes == HaendTyper({3})) {
        first = year - 1;
        last = year + 1;
    }
    const TDateTime from = Day(periodStart), to = Day(periodEnd);
    auto& buffer = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, Figure);
    TOrgGdnTotals sum;
    double yearN = 0, sumN = 0;
    for (int32_t y = first; y <= last; ++y) {
        TLagerHaend& item = events_.FindOrAdd(lagerId, y);
        for (int32_t type = 0; type <= 7; ++type) {
            if ((eventTypes & (1u << type)) == 0)
                continue;
            for (int32_t pos : item.HaendListe(type)) {
                TEvent e;
                buffer.Get(pos, y, &e);
                // The mark is the first character for type 4 and the fourth for type 1, as in
                // "NNNJ".
                if ((type == 4 && e.GHN_EXTRADATA[0] == 'J') || (type == 1 && e.GHN_EXTRADATA[3] == 'J'))
                    continue;
                const TDateTime start = Day(e.GHN_STARTDATO), end = Day(e.GHN_SLUTDATO);
                // Both ends of event and period count, hence the strict comparisons and the + 1
                // below: 20 July to 10 August against a period from 1 August gives 10 - 1 + 1 = 10
                // days.
                if (end < from || start > to || !Accepts(&e, eventTypes, text, year, y))
                    continue;
                AddEvent(totals, e, std::min(to, end) - std::max(from, start) + 1);
            }
        }
        // Kept before the analysis changes N, because the requirement sums were weighted with the
        // events' own N.
        yearN = totals.N;
        if (useAnalysis && !IsMissingInt(item.AnalyseHaend()))
            AnvendAnalyse(totals, item.AnalyseHaend(), item);
        // With several years each one starts from empty totals, so that an analysis rescales its
        // own year only.
        if (last > first) {
            AddTotals(sum, totals);
            totals = {};
            sumN = UndefAdd(sumN, yearN);
        }
    }
    double n = yearN;
    if (last > first) {
        totals = sum;
        n = sumN;
    }
    // Without N there is nothing to weight by, so the means become 0 and no division takes place.
    if (IsMissingFloat(n) || std::fabs(n) <= 0.00001) {
        totals.UdnKrav = totals.EftVirkKrav = totals.MinFaktor = 0;
    } else {
        // Requirement numbers are hundredths of a per cent: 20 N at 6000 and 30 N at 8000 sum to
        // 360000, and / 100 / 50 gives 72.
        totals.UdnKrav = UndefDiv(UndefMul(totals.UdnKrav, Percent), n);
        // The after-effect requirement was abolished from harvest year 2003.
        totals.EftVirkKrav =
            IsMissingInt(year) || year < 2003 ? UndefDiv(UndefMul(totals.EftVirkKrav, Percent), n) : 0;
        totals.MinFaktor = UndefDiv(totals.MinFaktor, n);
    }
    if (IsDirty())
        StampAfterComputing();
    return totals;
}

void AddEvent(TOrgGdnTotals& t, const fr::TRec_M_HUSDYRGDNHAEND& e, double days) {
    const auto add = [days](double& sum, double rate) { sum = UndefAdd(sum, UndefMul(days, rate)); };
    add(t.Maengde, e.GHN_MAENGDE);
    add(t.OrgN1, e.GHN_ORGN1);
    add(t.Immob, e.GHN_IMMOB);
    add(t.NH4_N, e.GHN_NH4_N);
    add(t.N, e.GHN_N);
    add(t.P, e.GHN_P);
    add(t.K, e.GHN_K);
    add(t.Mg, e.GHN_MG);
    add(t.S, e.GHN_S);
    add(t.DE, e.GHN_DYREENHEDER);
    // The requirements are weighted by the event's N over its days.
    const double n = UndefMul(e.GHN_N, days);
    // An event with 2 N a day over 10 days has n = 20, so a requirement of 6000 adds 120000 here;
    // Value divides it out again.
    t.UdnKrav = UndefAdd(t.UdnKrav, UndefMul(UndefIntToFloat(e.GHN_UDNKRAV), n));
    t.EftVirkKrav = UndefAdd(t.EftVirkKrav, UndefMul(UndefIntToFloat(e.GHN_EFTVIRKKRAV), n));
    t.MinFaktor = UndefAdd(t.MinFaktor, UndefMul(e.GHN_MINFAKTOR, n));
}

void AnvendAnalyse(TOrgGdnTotals& t, int32_t eventId, TLagerHaend& item) {
    const int32_t year = item.Aar();
    if (eventId <= 0)
        eventId = item.AnalyseHaend();
    if (IsMissingInt(eventId) || eventId <= 0)
        return;
    auto& buffer = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, Figure);
    // An analysis event not found in the item's year leaves the totals as they were.
    const int32_t pos = YearPositionOfId(buffer, eventId, year);
    if (IsMissingInt(pos))
        return;
    TEvent a;
    buffer.Get(pos, year, &a);
    if (a.GHN_N >= 0) {
        // With no N to scale from, the parts of N are cleared; NH4_N can still get its measured
        // value below.
        if (std::fabs(t.N) <= 0.000001) {
            t.NH4_N = t.OrgN1 = t.Immob = 0;
        } else {
            // Both parts keep their ratio to N, so they must be scaled before t.N is overwritten:
            // 50 * 3 * 10 / 20 = 75.
            t.OrgN1 = t.OrgN1 * a.GHN_N * t.Maengde / t.N;
            t.Immob = t.Immob * a.GHN_N * t.Maengde / t.N;
        }
        t.N = t.Maengde * a.GHN_N;
    }
    // Contents are per unit of Maengde. A measured 0 clears the total, while a negative content
    // leaves it alone.
    const auto apply = [&t](double& total, double content) {
        if (content >= 0)
            total = t.Maengde * content;
    };
    apply(t.NH4_N, a.GHN_NH4_N);
    apply(t.P, a.GHN_P);
    apply(t.K, a.GHN_K);
    apply(t.Mg, a.GHN_MG);
    apply(t.S, a.GHN_S);
}

} // namespace kv
