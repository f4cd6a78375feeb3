// What a manure store holds on a day: its events from the opening stock of the harvest year up to
// the day before, with the year's analysis applied.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "datalayer/general/date_records.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"

namespace kv {

class TTransferKeyFigures;

class TntLagerIndhold : public TNoegleTal {
public:
    // Listens to ntOrgGdnPrLager.
    TntLagerIndhold(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // The store's content at the start of date: every event but the analyses from 31 July before
    // the date's harvest year to the day before date. Kept per date for one store at a time until
    // dirty.
    TOrgGdnTotals Value(int32_t lagerId, const TDateRec& date);

private:
    TTransferKeyFigures& figures_;
    int32_t lagerId_ = MissingInt;
    std::unordered_map<int32_t, TOrgGdnTotals> cache_;
};

} // namespace kv
