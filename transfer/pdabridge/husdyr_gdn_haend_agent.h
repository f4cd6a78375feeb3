// The manure-event agent of an import: whenever the manure events change, the withdrawals of the
// stores they belong to are booked again from the earliest changed day, and so are the following
// years' withdrawals and opening stocks.
#pragma once

#include <cstdint>
#include <map>

#include "datalayer/general/date_records.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

class TDBBHusdyrGdnHaend;
class TTransferKeyFigures;
class TUniqueIds;

class THusdyrGdnHaendAgent : public TAgent {
public:
    // "HusdyrGdnHaendAgent", subscribed to the manure-event buffer, a member of the engine's
    // harvest-year host and owned by the engine's registry (which must exist). figures and ids
    // must outlive the registry's figures.
    static THusdyrGdnHaendAgent& Create(TTransferKeyFigures& figures, TUniqueIds& ids);
    THusdyrGdnHaendAgent(TTransferKeyFigures& figures, TUniqueIds& ids);

    // A store to book again from day at the next execution though no changed event names it any
    // more: a deleted event's, or the store an event moved away from. A deleted row is in no
    // buffer's list of changes, so its writer tells the agent.
    void NoteStoreChange(int32_t storeId, const TDateRec& day);

    // Books again the stores of the events changed since the last notification and those noted,
    // then tells the agent's own subscribers. An execution that the re-booking itself sets off
    // does nothing.
    void Execute() override;

private:
    void CollectChangedEvents();
    // The last harvest year that holds an event other than an opening stock; MissingInt when none.
    int32_t LastMovementYear();

    TTransferKeyFigures& figures_;
    TUniqueIds& ids_;
    TDBBHusdyrGdnHaend& events_;
    // The host's harvest year at the last execution; MissingInt before the first.
    int32_t hostYearSeen_;
    // Store id -> the earliest changed day as yyyymmdd.
    std::map<int32_t, int32_t> stores_;
    bool executing_ = false;
};

} // namespace kv
