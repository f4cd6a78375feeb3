// The markers that stand for "no value" (and "take it from the norm") in records without NULL
// flags, the tests for them, comparisons that order missing values, and conversions.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"
#include "platform/date_time.h"

namespace kv {

constexpr int32_t MissingInt = -2147483647; // 0x80000001
constexpr double MissingFloat = -1e125;
constexpr TDateRec MissingDate{1901, 1, 1};
constexpr TTimeRec MissingTime{99, 99, 99};
constexpr TTimeStampRec MissingTimestamp{1901, 1, 1, 0, 0, 0, 0};
constexpr int32_t NormInt = -2147483646; // 0x80000002
constexpr double NormFloat = -1e123;

inline bool IsMissingInt(int32_t i) {
    return i == MissingInt;
}
inline bool IsNormInt(int32_t i) {
    return i == NormInt;
}
// Reals are recognised by ratio: x / marker strictly between 0.1 and 10.
bool IsMissingFloat(double x);
bool IsNormFloat(double x);
inline bool IsMissingDate(const TDateRec& d) {
    return d == MissingDate;
}
inline bool IsMissingTime(const TTimeRec& t) {
    return t == MissingTime;
}
// The fraction counts too.
inline bool IsMissingTimestamp(const TTimeStampRec& s) {
    return s == MissingTimestamp;
}

// -1, 0 or 1; MissingInt orders after every other value.
int CompareInt(int32_t a, int32_t b);
// A missing operand loses: missing only when both are.
int32_t MinInt(int32_t a, int32_t b);
// A missing operand wins.
int32_t MaxInt(int32_t a, int32_t b);

// A missing date orders as 9999-01-01, after every real date.
int CompareDate(const TDateRec& a, const TDateRec& b);
// By hour, minute, second; MissingTime orders after every valid time by its values.
int CompareTime(const TTimeRec& a, const TTimeRec& b);
// The fraction is not compared.
int CompareTimestamp(const TTimeStampRec& a, const TTimeStampRec& b);
// True when both bounds are missing; a missing toDate leaves the period open-ended.
bool DateInPeriod(const TDateRec& date, const TDateRec& fromDate, const TDateRec& toDate);

// A norm day YMMDD relative to year: the ten-thousands are a year offset (negative for a negative
// normDate), the rest month * 100 + day; 29 February becomes 28 February outside leap years.
// MissingInt gives MissingDate; a year outside the 16-bit field raises ERangeError.
TDateRec NormDateToDate(int32_t normDate, int32_t year);
// Whole days; 0 for MissingDate. A negative year raises ERangeError, a day that does not exist
// EConvertError.
TDateTime DateRecToDateTime(const TDateRec& d);
// MissingDate for t <= 0 and for a value past 9999-12-31.
TDateRec DateTimeToDateRec(TDateTime t);

// MissingInt for nullptr and for a text that is not a valid integer.
int32_t StrToIntOrMissing(const char* text);
// A single blank for MissingInt.
std::string IntToStrOrBlank(int32_t i);
// t to the second (the milliseconds dropped), fraction 0.
TTimeStampRec DateTimeToTimestamp(TDateTime t);
// The local date and time, fraction 0.
TTimeStampRec GetNowTimestamp();
// Read with the suite's settings; MissingFloat for nullptr and for a text that is not a number.
double StrToFloatOrMissing(const char* text);

} // namespace kv
