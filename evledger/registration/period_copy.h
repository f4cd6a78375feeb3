// Copying a page's tables from the previous connected period: every table's rows of the current
// period are replaced by copies of that period's rows, all tables in one transaction.
#pragma once

#include <string>
#include <vector>

namespace kv {

class TDAODatabase;
struct TEvSession;

struct TPeriodTable {
    std::string Table;
    std::string PeriodColumn;
};

inline constexpr const char* NoPreviousPeriodMessage =
    "Der er ingen data at overføre, da der ikke findes en tidligere periode, som er sammenhængende med "
    "aktuelle "
    "periode.";
inline constexpr const char* CopyCaption = "       Kopier fra forrige periode";

// The base information's tables in the order of its page's subjects.
const std::vector<TPeriodTable>& BaseInformationTables();

// The member's period that ends the day before the current one starts (the last in order of
// start and end); 0 when there is none.
int PreviousConnectedPeriod(TDAODatabase& db, const TEvSession& session);

// Replaces the current period's rows of every table by the previous connected period's, with
// the session's progress dialog stepped once a row. Without such a period the session shows
// NoPreviousPeriodMessage and false is returned. A failure in any table leaves every table as it
// was and is raised.
bool CopyTablesFromPreviousPeriod(TDAODatabase& db, const TEvSession& session,
                                  const std::vector<TPeriodTable>& tables);

} // namespace kv
