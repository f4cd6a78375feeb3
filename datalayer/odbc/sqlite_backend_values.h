// How the direct SQLite backend keeps dates and times: as the texts the SQLite3 ODBC driver
// writes ("2004-05-07", "2004-05-07 10:30:05.000"), so that a file reads the same on both paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "datalayer/general/date_records.h"

namespace kv {

std::string SQLiteDateText(const TDateRec& d);
// Milliseconds from the fraction (billionths of a second), as the driver writes them.
std::string SQLiteTimestampText(const TTimeStampRec& t);

// A date or time stamp in one of the files' forms (ReadFileDateText), on every backend the same;
// a date ignores the time of day. Nothing for any other text.
std::optional<TDateRec> ParseSQLiteDate(std::string_view text);
std::optional<TTimeStampRec> ParseSQLiteTimestamp(std::string_view text);

} // namespace kv
