// Dates and times as the SQLite files hold them.
#include "datalayer/odbc/sqlite_backend_values.h"

#include <cstdio>

#include "platform/file_date_text.h"

namespace kv {

namespace {

// value in exactly digits digits at out; answers the end.
char* PutDigits(char* out, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + digits;
}

// "yyyy-mm-dd" at out when every part fits its digits, as it does for any date a record may
// write; answers the end, or nullptr for the formatted way.
char* PutDate(char* out, int year, unsigned month, unsigned day) {
    if (year < 0 || year > 9999 || month > 99 || day > 99)
        return nullptr;
    out = PutDigits(out, static_cast<unsigned>(year), 4);
    *out++ = '-';
    out = PutDigits(out, month, 2);
    *out++ = '-';
    return PutDigits(out, day, 2);
}

} // namespace

// Written digit by digit: an insert of many rows writes a date or two a row.
std::string SQLiteDateText(const TDateRec& d) {
    char text[32];
    if (const char* end = PutDate(text, d.year, d.month, d.day))
        return std::string(text, static_cast<size_t>(end - text));
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day);
    return text;
}

std::string SQLiteTimestampText(const TTimeStampRec& t) {
    char text[64];
    const unsigned milliseconds = t.fraction / 1000000;
    char* end = PutDate(text, t.year, t.month, t.day);
    if (end != nullptr && t.hour <= 99 && t.minute <= 99 && t.second <= 99 && milliseconds <= 999) {
        *end++ = ' ';
        end = PutDigits(end, t.hour, 2);
        *end++ = ':';
        end = PutDigits(end, t.minute, 2);
        *end++ = ':';
        end = PutDigits(end, t.second, 2);
        *end++ = '.';
        end = PutDigits(end, milliseconds, 3);
        return std::string(text, static_cast<size_t>(end - text));
    }
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, milliseconds);
    return text;
}

std::optional<TDateRec> ParseSQLiteDate(std::string_view text) {
    const std::optional<TFileDateTime> t = ReadFileDateText(text);
    if (!t)
        return std::nullopt;
    return TDateRec{int16_t(t->year), uint16_t(t->month), uint16_t(t->day)};
}

std::optional<TTimeStampRec> ParseSQLiteTimestamp(std::string_view text) {
    const std::optional<TFileDateTime> t = ReadFileDateText(text);
    if (!t)
        return std::nullopt;
    return TTimeStampRec{int16_t(t->year),   uint16_t(t->month),  uint16_t(t->day),
                         uint16_t(t->hour),  uint16_t(t->minute), uint16_t(t->second),
                         uint32_t(t->millisecond) * 1000000u};
}

} // namespace kv
