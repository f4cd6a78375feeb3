// Dates and times as the SQLite files hold them.
#include "datalayer/odbc/sqlite_backend_values.h"

#include <cstdio>

namespace kv {

namespace {

// Reads exactly digits digits at pos into value.
bool Digits(std::string_view text, size_t pos, size_t digits, int& value) {
    if (pos + digits > text.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + digits; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// hh:mm[:ss[.fraction]] at pos, to the end of the text.
bool ParseTime(std::string_view text, size_t pos, int& hour, int& minute, int& second, uint32_t& fraction) {
    second = 0;
    fraction = 0;
    if (!Digits(text, pos, 2, hour) || pos + 2 >= text.size() || text[pos + 2] != ':' ||
        !Digits(text, pos + 3, 2, minute))
        return false;
    pos += 5;
    if (pos < text.size() && text[pos] == ':') {
        if (!Digits(text, pos + 1, 2, second))
            return false;
        pos += 3;
        if (pos < text.size() && text[pos] == '.') {
            uint32_t scale = 100000000;
            ++pos;
            const size_t start = pos;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
                fraction += static_cast<uint32_t>(text[pos] - '0') * scale;
                scale /= 10;
            }
            if (pos == start)
                return false;
        }
    }
    return pos == text.size() && hour < 24 && minute < 60 && second < 62;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A day that exists: another program's 2004-02-30 is no date.
bool ParseDate(std::string_view text, int& year, int& month, int& day) {
    return Digits(text, 0, 4, year) && text.size() >= 10 && text[4] == '-' && Digits(text, 5, 2, month) &&
           text[7] == '-' && Digits(text, 8, 2, day) && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

} // namespace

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
    int year = 0, month = 0, day = 0;
    if (!ParseDate(text, year, month, day))
        return std::nullopt;
    if (text.size() > 10 && text[10] != ' ' && text[10] != 'T')
        return std::nullopt;
    return TDateRec{int16_t(year), uint16_t(month), uint16_t(day)};
}

std::optional<TTimeStampRec> ParseSQLiteTimestamp(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (!ParseDate(text, year, month, day))
        return std::nullopt;
    TTimeStampRec t{int16_t(year), uint16_t(month), uint16_t(day), 0, 0, 0, 0};
    if (text.size() == 10)
        return t;
    int hour = 0, minute = 0, second = 0;
    if ((text[10] != ' ' && text[10] != 'T') || !ParseTime(text, 11, hour, minute, second, t.fraction))
        return std::nullopt;
    t.hour = uint16_t(hour);
    t.minute = uint16_t(minute);
    t.second = uint16_t(second);
    return t;
}

} // namespace kv
