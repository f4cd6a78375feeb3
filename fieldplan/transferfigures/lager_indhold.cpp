// A manure store's content on a day.
#include "fieldplan/transferfigures/lager_indhold.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

// Turns the question of a store's content on a day into an interval question to ntOrgGdnPrLager
// and keeps the answers by date. The cache holds one store only, so asking for another store
// empties it, just as a dirty figure does.
TntLagerIndhold::TntLagerIndhold(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures)
    : TNoegleTal(engine, std::move(name)), figures_(figures) {
    Subscribe(figures_.ntOrgGdnPrLager());
}

TOrgGdnTotals TntLagerIndhold::Value(int32_t lagerId, const TDateRec& date) {
    const bool dirty = IsDirty();
    if (dirty || lagerId != lagerId_) {
        cache_.clear();
        lagerId_ = lagerId;
    }
    // The date becomes a sortable number, 1 May 2004 being 20040501.
    const int32_t key = date.year * 10000 + date.month * 100 + date.day;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        const int32_t year = DatoToHostAar(date);
        // The opening stock of the harvest year is dated 31 July before it.
        const TDateRec opening{static_cast<int16_t>(year - 1), 7, 31};
        // Going through a date-time lets the step cross months: 1 March 2004 gives 29 February.
        // Events on the date itself stay out.
        const TDateRec dayBefore = DateTimeToDateRec(DateRecToDateTime(date) - 1);
        // Clears bit 6 of the eight type bits, leaving 0xBF.
        constexpr uint8_t AllButAnalyses = 0xFF & ~(1u << 6);
        it = cache_
                 .emplace(key, figures_.ntOrgGdnPrLager().Value(year, opening, dayBefore, "", AllButAnalyses,
                                                                true, lagerId))
                 .first;
    }
    if (dirty)
        StampAfterComputing();
    return it->second;
}

} // namespace kv
