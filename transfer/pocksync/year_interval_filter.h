// The harvest-year condition of the synchroniser's queries: a row valid on 1 January of any year
// of an interval.
#pragma once

#include <string>

namespace kv {
class ODBCdbCl;
}

namespace kv::pocksync {

// For each year Y from fromYear to toYear: "(" start "<=" D, then, when endField is not empty,
// "AND (" end ">=" D " OR " end "=" 1 January 1901 ")", then ")"; joined by " OR " and enclosed in
// "(" ")". D is 1 January Y as db's dialect writes a date. "()" when fromYear > toYear. An end
// date of 1 January 1901 means the row has no end.
std::string buildYearIntervalFilter(const ODBCdbCl& db, int fromYear, int toYear,
                                    const std::string& startField, const std::string& endField);

} // namespace kv::pocksync
