// The manure-event agent.
#include "transfer/pdabridge/husdyr_gdn_haend_agent.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "transfer/pdabridge/store_withdrawal.h"
#include "transfer/pdabridge/timing_probe.h"

namespace kv {

namespace {

// Turns changed manure events into a map from store to earliest changed day, then books the
// stores' withdrawals again from that day and from the start of later harvest years. Changes
// arrive from the buffer's list of modified rows and from NoteStoreChange, and both end in the
// same map. Execute empties the map before it books, and a flag keeps the notifications that
// booking raises from starting a second round.
constexpr const char* AgentName = "HusdyrGdnHaendAgent";
constexpr int32_t OpeningStock = 5;

// Integer order equals calendar order, so keys can be compared directly: 1 June 2004 becomes
// 20040601.
int32_t DayKey(const TDateRec& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

TDateRec DayOfKey(int32_t key) {
    return TDateRec{static_cast<int16_t>(key / 10000), static_cast<uint16_t>(key / 100 % 100),
                    static_cast<uint16_t>(key % 100)};
}

} // namespace

THusdyrGdnHaendAgent& THusdyrGdnHaendAgent::Create(TTransferKeyFigures& figures, TUniqueIds& ids) {
    TKeyFigureEngine& engine = figures.Engine();
    THusdyrGdnHaendAgent& agent = engine.Adopt(std::make_unique<THusdyrGdnHaendAgent>(figures, ids));
    engine.Host().Add(agent);
    return agent;
}

THusdyrGdnHaendAgent::THusdyrGdnHaendAgent(TTransferKeyFigures& figures, TUniqueIds& ids)
    : TAgent(figures.Engine(), AgentName), figures_(figures), ids_(ids),
      events_(RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, AgentName)), hostYearSeen_(MissingInt) {
    Subscribe(events_);
}

void THusdyrGdnHaendAgent::NoteStoreChange(int32_t storeId, const TDateRec& day) {
    if (IsMissingInt(storeId) || IsMissingDate(day))
        return;
    const int32_t key = DayKey(day);
    // emplace leaves an entry that is already there untouched, so the earlier day is kept by hand:
    // 20040601 followed by 20040415 ends as 20040415.
    auto [it, added] = stores_.emplace(storeId, key);
    if (!added)
        it->second = std::min(it->second, key);
}

void THusdyrGdnHaendAgent::CollectChangedEvents() {
    fr::TRec_M_HUSDYRGDNHAEND e;
    int32_t index = MissingInt, year = MissingInt;
    for (events_.FirstModifiedAll(&e, index, year); !IsMissingInt(index);
         events_.NextModifiedAll(&e, index, year)) {
        // An event counts from its harvest year's first day at the earliest.
        const TDateRec first = HostAarStart(year);
        // An event without a start date also counts from the year's first day; passed on as
        // missing, NoteStoreChange would drop it.
        const bool before = IsMissingDate(e.GHN_STARTDATO) || DayKey(e.GHN_STARTDATO) < DayKey(first);
        NoteStoreChange(e.GHN_GDNLAGER_ID, before ? first : e.GHN_STARTDATO);
    }
}

int32_t THusdyrGdnHaendAgent::LastMovementYear() {
    const int32_t first = events_.FirstYear();
    int32_t year = events_.LastYear();
    if (IsMissingInt(first) || IsMissingInt(year))
        return MissingInt;
    // Goes backwards and stops at the first event that is no opening stock, so trailing years with
    // opening stocks alone do not lengthen the booking. Records count from 1.
    for (; year >= first; --year)
        for (int32_t i = 1; i <= events_.RecCountForYear(year); ++i)
            if (static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events_.RecForYear(i, year))->GHN_HAENDTYPE !=
                OpeningStock)
                return year;
    return MissingInt;
}

void THusdyrGdnHaendAgent::Execute() {
    if (executing_)
        return;
    executing_ = true;
    try {
        const TTimingProbe probe(Engine(), Name(), "Trigger");
        hostYearSeen_ = Engine().Host().Aar();
        CollectChangedEvents();
        std::map<int32_t, int32_t> stores;
        // The member is empty before booking starts, so a store noted meanwhile waits for the next
        // execution and the loop's map stays unchanged.
        stores.swap(stores_);
        const int32_t lastYear = stores.empty() ? MissingInt : LastMovementYear();
        for (const auto& [store, key] : stores) {
            if (!StoreExists(store))
                continue;
            const TDateRec day = DayOfKey(key);
            JusterLagerUdtag(figures_, store, day, &ids_);
            // A host without a year yet says nothing about which years to book.
            const int32_t dayYear = DatoToHostAar(day);
            // With a day in harvest year 2004, the host on 2002 and the last movement in 2005, the
            // loop books from the starts of 2003, 2004 and 2005.
            const int32_t from = hostYearSeen_ > 0 ? std::min(dayYear, hostYearSeen_) : dayYear;
            for (int32_t year = from + 1; !IsMissingInt(lastYear) && year <= lastYear; ++year)
                JusterLagerUdtag(figures_, store, HostAarStart(year), &ids_);
        }
    } catch (...) {
        // Left set, the flag would make every later execution return at once.
        executing_ = false;
        throw;
    }
    executing_ = false;
    TAgent::Execute();
}

} // namespace kv
