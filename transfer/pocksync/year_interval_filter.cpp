// The harvest-year condition in the connection's date dialect.
#include "transfer/pocksync/year_interval_filter.h"

#include "datalayer/odbc/odbc_connection.h"

namespace kv::pocksync {

// Builds the condition as plain text, one term for each year, and lets the connection write each
// date literal. Field names go in exactly as given, so the caller must pass them ready for SQL.
std::string buildYearIntervalFilter(const ODBCdbCl& db, int fromYear, int toYear,
                                    const std::string& startField, const std::string& endField) {
    std::string noEnd;
    db.SQLDate(TDateRec{1901, 1, 1}, noEnd);
    std::string text = "(";
    for (int year = fromYear; year <= toYear; ++year) {
        std::string date;
        db.SQLDate(TDateRec{static_cast<int16_t>(year), 1, 1}, date);
        // 2004 to 2005 gives two terms and one OR; the first term gets none.
        if (year > fromYear)
            text += " OR ";
        text += "(" + startField + "<=" + date;
        if (!endField.empty())
            text += "AND (" + endField + ">=" + date + " OR " + endField + "=" + noEnd + ")";
        text += ")";
    }
    return text + ")";
}

} // namespace kv::pocksync
