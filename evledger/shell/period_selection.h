// The one choice of periods behind every three-period query of the reports and of the period
// list: the member's periods whose end date is among the three latest end dates of the member's
// periods on or before a given end, ties kept, newest first.
#pragma once

#include <string>

namespace kv {

// The condition on the period table (its name or alias in the query, e.g. "tbl_periode"), with
// the end date and the member as the named parameters endParam and memberParam (without ":").
// The three latest end dates are counted by rows, as a TOP 3 counts them; a period that ties
// with the third is kept. Only the member's own periods take places among the three.
std::string ThreeLatestPeriodsCondition(const std::string& periodTable, const std::string& endParam,
                                        const std::string& memberParam);
// The condition's sub-select of those end dates, for a query that puts the member condition itself:
// "<table>.f_per_periode_slut IN " + ThreeLatestEnds(...).
std::string ThreeLatestEnds(const std::string& endParam, const std::string& memberParam);
// Newest first; periods that end on the same day, the latest made first (f_per_id descending),
// so that every dataset of the same periods has its rows in one order.
std::string ThreeLatestPeriodsOrder(const std::string& periodTable);

} // namespace kv
