// The nutrients of a manure store's events over a period: each event's daily amounts times its
// days inside the period, with the requirements as N-weighted means.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"
#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "fieldplan/transferfigures/lager_haend.h"

namespace kv {

class TTransferKeyFigures;

struct TOrgGdnTotals {
    double Maengde = 0, OrgN1 = 0, Immob = 0, NH4_N = 0, N = 0, P = 0, K = 0, Mg = 0, S = 0, DE = 0,
           UdnKrav = 0, EftVirkKrav = 0, MinFaktor = 0;
};

// Event types as a set: bit t for type t.
inline constexpr uint8_t HaendTyper(std::initializer_list<int> types) {
    uint8_t set = 0;
    for (int t : types)
        set = static_cast<uint8_t>(set | (1u << t));
    return set;
}

class TntOrgGdnPrLager : public TNoegleTal {
public:
    // Listens to the manure events, the stores and the consumptions.
    TntOrgGdnPrLager(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // The store's events of the types (type 6, the analyses, is never summed) overlapping
    // [periodStart, periodEnd], of year, of the years of the period's dates when year is
    // MissingInt, or of year - 1 to year + 1 for type 3 alone. For type 3 alone a text keeps only
    // consumptions whose fertiliser-plan flag starts with its first letter, and a year only
    // consumptions that exist in it. useAnalysis applies the year's analysis event. Computed on
    // every call; the event lists are kept until the figure is dirty.
    TOrgGdnTotals Value(int32_t year, const TDateRec& periodStart, const TDateRec& periodEnd,
                        const std::string& text, uint8_t eventTypes, bool useAnalysis, int32_t lagerId);

private:
    bool Accepts(const void* event, uint8_t eventTypes, const std::string& text, int32_t year,
                 int32_t eventYear);

    TTransferKeyFigures& figures_;
    TLagerHaendList events_;
};

// days × the event's daily amounts added to the totals; the requirements and the mineral factor
// weighted by its N over the days.
void AddEvent(TOrgGdnTotals& totals, const fr::TRec_M_HUSDYRGDNHAEND& event, double days);

// The measured contents of an analysis event applied to totals (plain arithmetic): with eventId
// 0 or less the first analysis event of item's store and year.
void AnvendAnalyse(TOrgGdnTotals& totals, int32_t eventId, TLagerHaend& item);

} // namespace kv
