// Missing-value markers: tests, ordering comparisons and conversions.
#include "datalayer/general/missing_values.h"

#include <cstdlib>
#include <limits>

#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// The bounds are strict and the markers a factor 100 apart, so no value matches both: -1e124 is
// 0.1 of MissingFloat and 10 times NormFloat, and counts as neither. Zero and positive values give
// a ratio that is not above 0.1, and NaN fails both comparisons.
bool RatioNear(double x, double marker) {
    const double ratio = x / marker;
    return ratio > 1.0 / 10.0 && ratio < 10.0;
}

// Callers widen the first operand to 64 bits before subtracting, so the difference cannot
// overflow.
int Sign(int64_t d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// 10000-01-01: the first day a TDateTime date no longer has a four-digit year.
constexpr TDateTime PastLastDate = 2958466.0;

} // namespace

bool IsMissingFloat(double x) {
    return RatioNear(x, MissingFloat);
}

bool IsNormFloat(double x) {
    return RatioNear(x, NormFloat);
}

// MissingInt is nearly the lowest 32-bit value and would sort first by a plain comparison, so it
// is singled out. Equality is tested before that, which makes two missing values compare as 0.
int CompareInt(int32_t a, int32_t b) {
    if (a == b)
        return 0;
    if (a == MissingInt)
        return 1;
    if (b == MissingInt)
        return -1;
    return a < b ? -1 : 1;
}

int32_t MinInt(int32_t a, int32_t b) {
    // On a tie b is returned, which is the same value. For MissingInt and 7 the comparison gives
    // 1, so the result is 7.
    return CompareInt(a, b) == -1 ? a : b;
}

int32_t MaxInt(int32_t a, int32_t b) {
    return CompareInt(a, b) == 1 ? a : b;
}

int CompareDate(const TDateRec& a, const TDateRec& b) {
    constexpr TDateRec Last{9999, 1, 1};
    // Only the marker is replaced, and only for the comparison; the operands stay as they are.
    const TDateRec& x = IsMissingDate(a) ? Last : a;
    const TDateRec& y = IsMissingDate(b) ? Last : b;
    if (x.year != y.year)
        return Sign(int64_t{x.year} - y.year);
    if (x.month != y.month)
        return Sign(int64_t{x.month} - y.month);
    return Sign(int64_t{x.day} - y.day);
}

int CompareTime(const TTimeRec& a, const TTimeRec& b) {
    if (a.hour != b.hour)
        return Sign(int64_t{a.hour} - b.hour);
    if (a.minute != b.minute)
        return Sign(int64_t{a.minute} - b.minute);
    return Sign(int64_t{a.second} - b.second);
}

int CompareTimestamp(const TTimeStampRec& a, const TTimeStampRec& b) {
    // The date part goes through CompareDate, so a timestamp dated 1901-01-01 orders as 9999-01-01
    // whatever its time of day.
    const int byDate = CompareDate(TDateRec{a.year, a.month, a.day}, TDateRec{b.year, b.month, b.day});
    if (byDate != 0)
        return byDate;
    return CompareTime(TTimeRec{a.hour, a.minute, a.second}, TTimeRec{b.hour, b.minute, b.second});
}

bool DateInPeriod(const TDateRec& date, const TDateRec& fromDate, const TDateRec& toDate) {
    if (IsMissingDate(fromDate) && IsMissingDate(toDate))
        return true;
    return CompareDate(date, fromDate) >= 0 && CompareDate(toDate, date) >= 0;
}

TDateRec NormDateToDate(int32_t normDate, int32_t year) {
    if (normDate == MissingInt)
        return MissingDate;
    // Division in C++ drops the remainder toward zero, as the norm format wants.
    const int32_t offset = normDate / 10000;
    // The sum is formed in 64 bits so that the range test sees the true year, even when year is
    // near the 32-bit limits.
    const int64_t fullYear = int64_t{year} + offset;
    if (fullYear < std::numeric_limits<int16_t>::min() || fullYear > std::numeric_limits<int16_t>::max())
        throw ERangeError("Range check error");
    // The sign belongs to the year offset alone, so it is removed from the remainder. For -21001
    // the offset is -2 and the rest 1001, which is month 10, day 1.
    const int32_t rest = std::abs(normDate % 10000);
    TDateRec date{static_cast<int16_t>(fullYear), static_cast<uint16_t>(rest / 100),
                  static_cast<uint16_t>(rest % 100)};
    // Gregorian rule: a plain "divisible by 4" would make 2100-02-29, a day that does not exist.
    if (date.month == 2 && date.day == 29 && !IsLeapYear(date.year))
        date.day = 28;
    return date;
}

TDateTime DateRecToDateTime(const TDateRec& d) {
    // DateTimeToDateRec turns 0 back into MissingDate, so the marker survives the round trip.
    if (IsMissingDate(d))
        return 0;
    if (d.year < 0)
        throw ERangeError("Range check error");
    return EncodeDate(d.year, d.month, d.day);
}

TDateRec DateTimeToDateRec(TDateTime t) {
    // Written as a negated range so that NaN, which fails every comparison, also gives
    // MissingDate. The test also guards DecodeDate and the narrowing casts below from values past
    // year 9999.
    if (!(t > 0 && t < PastLastDate))
        return MissingDate;
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(t, year, month, day);
    return TDateRec{static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
}

int32_t StrToIntOrMissing(const char* text) {
    int32_t value = 0;
    if (text == nullptr || !TryStrToInt(text, value))
        return MissingInt;
    return value;
}

std::string IntToStrOrBlank(int32_t i) {
    return i == MissingInt ? std::string(" ") : IntToStr(i);
}

TTimeStampRec DateTimeToTimestamp(TDateTime t) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    DecodeDate(t, year, month, day);
    // The milliseconds are decoded because DecodeTime delivers them, but they are not passed on.
    DecodeTime(t, hour, minute, second, millisecond);
    return TTimeStampRec{static_cast<int16_t>(year),
                         static_cast<uint16_t>(month),
                         static_cast<uint16_t>(day),
                         static_cast<uint16_t>(hour),
                         static_cast<uint16_t>(minute),
                         static_cast<uint16_t>(second),
                         0};
}

TTimeStampRec GetNowTimestamp() {
    // The clock is read once, so date and time belong to the same moment even around midnight.
    return DateTimeToTimestamp(Now());
}

double StrToFloatOrMissing(const char* text) {
    double value = 0;
    // The settings are fetched at each call, so a changed decimal separator applies from the next
    // conversion.
    if (text == nullptr || !TryStrToFloat(text, value, DefaultFormatSettings()))
        return MissingFloat;
    return value;
}

} // namespace kv
