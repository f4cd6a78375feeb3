// The dates and times a record may be written with. A DBMS that refuses a date that does not exist
// (PostgreSQL) and one that stores it and reads back nonsense (SQLite) must meet the same refusal,
// so the layer checks before any SQL.
#pragma once

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/date_records.h"

namespace kv {

// A day of the calendar: year 1 to 9999, month 1 to 12, a day the month has. The missing date
// (1901-01-01) is one.
bool IsRealDate(const TDateRec& d);
// A real date, and a time of day from 00:00:00 to 23:59:59 with a fraction below one second.
bool IsRealTimestamp(const TTimeStampRec& t);

// The first date or timestamp column of rec that is not real (month 13, 30 February, hour 25, a
// zero date); nullptr when there is none. The key form looks only at the key condition's columns.
const TColumnDesc* FirstImpossibleDate(const TTableLayout& layout, const void* rec);
const TColumnDesc* FirstImpossibleKeyDate(const TTableLayout& layout, const void* rec);

} // namespace kv
