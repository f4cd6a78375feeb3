// Checking a record's dates and time stamps against the calendar.
#include "datalayer/odbc/record_dates.h"

#include "datalayer/general/record_field.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// Looks through the date columns a layout lists, or its key columns, and answers the first whose
// field is no calendar date or time, with the column type choosing the check.
bool IsReal(const TColumnDesc& c, const char* field) {
    if (c.Type == TColumnType::Date)
        return IsRealDate(ReadRecordField<TDateRec>(field));
    if (c.Type == TColumnType::Timestamp)
        return IsRealTimestamp(ReadRecordField<TTimeStampRec>(field));
    // Key conditions may list columns of other types, which pass.
    return true;
}

} // namespace

bool IsRealDate(const TDateRec& d) {
    // The month is tested before DaysInMonth is asked about it; 30 February fails on the day.
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month);
}

bool IsRealTimestamp(const TTimeStampRec& t) {
    // Second 60 is refused, so a leap second does not pass.
    return IsRealDate({t.year, t.month, t.day}) && t.hour <= 23 && t.minute <= 59 && t.second <= 59 &&
           t.fraction < 1000000000u;
}

const TColumnDesc* FirstImpossibleDate(const TTableLayout& layout, const void* rec) {
    for (uint16_t index : layout.Dates) {
        const TColumnDesc& c = layout.Columns[index];
        if (!IsReal(c, static_cast<const char*>(rec) + c.Offset))
            return &c;
    }
    return nullptr;
}

const TColumnDesc* FirstImpossibleKeyDate(const TTableLayout& layout, const void* rec) {
    for (uint16_t index : layout.KeyCondition) {
        const TColumnDesc& c = layout.Columns[index];
        if (!IsReal(c, static_cast<const char*>(rec) + c.Offset))
            return &c;
    }
    return nullptr;
}

} // namespace kv
