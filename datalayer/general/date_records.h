// The record layouts of date, time and time-stamp columns (the ODBC DATE, TIME and TIMESTAMP structs).
#pragma once

#include <cstdint>

namespace kv {

#pragma pack(push, 4)
// Plain records with a fixed memory layout, compared field by field. The assertions stop the build
// if a changed field or packing alters a size or alignment. No record checks its values, so a
// month of 13 can be stored.
struct TDateRec {
    int16_t year;
    uint16_t month;
    uint16_t day;
};

struct TTimeRec {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};

struct TTimeStampRec {
    int16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    // Billionths of a second in the ODBC struct, so half a second is 500000000.
    uint32_t fraction;
};
#pragma pack(pop)

static_assert(sizeof(TDateRec) == 6 && alignof(TDateRec) == 2);
static_assert(sizeof(TTimeRec) == 6 && alignof(TTimeRec) == 2);
// Six 16-bit fields fill 12 bytes, which puts fraction at offset 12 without padding.
static_assert(sizeof(TTimeStampRec) == 16 && alignof(TTimeStampRec) == 4);

inline bool operator==(const TDateRec& a, const TDateRec& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}
inline bool operator==(const TTimeRec& a, const TTimeRec& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}
inline bool operator==(const TTimeStampRec& a, const TTimeStampRec& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.fraction == b.fraction;
}

} // namespace kv
