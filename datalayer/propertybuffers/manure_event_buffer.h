// The livestock-manure events, a plain year buffer by GHN_AAR with its own list and move rules.
#pragma once

#include <cstdint>

#include "datalayer/general/kv_string_list.h"
#include "datalayer/propertybuffers/property_classes.h"

namespace kv {

class TDBBHusdyrGdnHaend : public TDBBYearTable {
public:
    TDBBHusdyrGdnHaend() : TDBBYearTable(M_HUSDYRGDNHAEND, "GHN_AAR", {"GHN_ID", "GHN_AAR"}) {}

    // By GHN_ID in whatever year: from the harvest year of its start date (the middle year when
    // it has none) up to the last year, then down to the first.
    bool FindAnyYear(void* rec, int32_t& index);
    // The start dates (yyyymmdd, object: the position) of the year's events of type 0 or 7 for
    // the record refId.
    void ListRefDates(int32_t refId, int32_t year, TKvStringList& list);
    // Of the year's events whose type is in types (bit t for type t) in the store (every store
    // for MissingInt); sorted, duplicates kept, the list's sorted setting put back afterwards.
    void ListStoreDates(int32_t storeId, int32_t year, uint8_t types, TKvStringList& list);
    bool InsertEvent(void* rec, int32_t year);
    void ClearWmtAmounts(void* rec);
    bool DeleteEvent(int32_t index, int32_t year);
    // Within the year an update in place; to another year the event keeps its id and property,
    // loses its twenty manure-type amounts, and moves after the new year's last event. The move is
    // one keyed update of the row, then memory.
    bool UpdateEvent(void* rec, int32_t index, int32_t year);
};

} // namespace kv
