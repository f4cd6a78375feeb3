// Date and time values in Delphi's day numbering, formatted and parsed with explicit settings.
#include "platform/date_time.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// Converts between day-number values and calendar or clock parts, renders them through format
// strings and reads them back from typed text. A value going out is rounded to the millisecond and
// split once into parts, and a recursive formatter walks the format over those parts. Text coming
// in passes through a cursor that the date and time readers share, so the time reader goes on
// where the date reader stopped. The encoders hold the range checks for callers and parsers alike:
// the Try forms report failure by their result, the others throw EConvertError. Two-digit and
// missing years are completed from the system clock.
constexpr int kDateDelta = 693594;     // days from 1 January 0001 to 30 December 1899
constexpr int kMaxDayNumber = 3652059; // 31 December 9999, counting 1 January 0001 as 1
constexpr int64_t kMSecsPerDay = 86400000;

// Row 1 is for leap years. The thirteenth entry, the length of the year, lets DaysInMonth subtract
// for December and ends the month search in DayNumberToDate.
constexpr int kDaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// A value as whole days (1 January 0001 is 1) and milliseconds of the day, the time always
// counted forwards from midnight.
bool ToTimeStamp(TDateTime value, int& dayNumber, int& msOfDay) {
    // NaN and infinity must go before the cast to int64_t below, which is undefined for them; the
    // 1e18 limit keeps large finite values out of it for the same reason.
    if (!std::isfinite(value))
        return false;
    // Rounding comes before the split into day and time, so a carry over midnight reaches the day
    // too and both parts agree.
    const double ms = std::nearbyint(value * static_cast<double>(kMSecsPerDay));
    if (std::fabs(ms) > 1e18)
        return false;
    const int64_t total = static_cast<int64_t>(ms);
    // Division truncates towards zero, which is what the negative values need: -1.25 is -108000000
    // ms, so the day part is -1 and the day number 693593, 29 December 1899.
    const int64_t day = total / kMSecsPerDay + kDateDelta;
    if (day < 1 || day > kMaxDayNumber)
        return false;
    dayNumber = static_cast<int>(day);
    // The sign is dropped before the remainder, so the fraction runs forwards on both sides of
    // zero: 108000000 % 86400000 leaves 21600000, which is 06:00 for -1.25.
    msOfDay = static_cast<int>((total < 0 ? -total : total) % kMSecsPerDay);
    return true;
}

// Inverse of the sum in TryEncodeDate: peels off 400-year, 100-year, 4-year and 1-year blocks from
// a zero-based day count. It expects a day number that ToTimeStamp has accepted. For 730485, t is
// 730484: four 400-year cycles give 1601 and leave 146096, the corrections below turn that into
// 1997 plus 3 years and day 365 of 2000, which is 31 December.
void DayNumberToDate(int dayNumber, int& year, int& month, int& day) {
    constexpr int kD1 = 365;
    constexpr int kD4 = kD1 * 4 + 1;
    constexpr int kD100 = kD4 * 25 - 1;
    constexpr int kD400 = kD100 * 4 + 1;
    int t = dayNumber - 1;
    year = 1 + t / kD400 * 400;
    t %= kD400;
    int centuries = t / kD100;
    t %= kD100;
    // A 400-year cycle is one day longer than four centuries, so its last day divides to 4.
    // Without the correction that day would fall in the next year.
    if (centuries == 4) { // the last day of a 400-year cycle
        centuries = 3;
        t += kD100;
    }
    year += centuries * 100 + t / kD4 * 4;
    t %= kD4;
    int years = t / kD1;
    t %= kD1;
    // Four 365-day years are one day short of a 4-year block, so day 1460 of the block also
    // divides to 4 and has to stay in the third year counted from zero.
    if (years == 4) { // the last day of a leap year
        years = 3;
        t += kD1;
    }
    year += years;
    const auto& before = kDaysBefore[IsLeapYear(year) ? 1 : 0];
    month = 1;
    // Here t is below the length of the year, so the last table entry stops the loop at month 12
    // at the latest.
    while (t >= before[month])
        ++month;
    day = t - before[month - 1] + 1;
}

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = -1; // 0 = Sunday; -1 for a value outside the calendar
};

// A value that ToTimeStamp refuses gives back the defaults: zeros and dayOfWeek -1. Formatting
// then prints zeros for numbers and nothing for names, without an error.
DateTimeParts Split(TDateTime value) {
    DateTimeParts p;
    int dayNumber = 0;
    int ms = 0;
    if (!ToTimeStamp(value, dayNumber, ms))
        return p;
    DayNumberToDate(dayNumber, p.year, p.month, p.day);
    p.dayOfWeek = dayNumber % 7; // 1 January 0001 was a Monday
    p.hour = ms / 3600000;
    p.minute = ms / 60000 % 60;
    p.second = ms / 1000 % 60;
    p.millisecond = ms % 1000;
    return p;
}

// Pads with zeros up to minDigits and does not cut longer numbers: 45 with one digit asked for
// stays "45", with three it is "045".
void AppendNumber(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

// An index outside the array yields an empty string, which covers the month index -1 and day index
// -1 of a value outside the calendar. The static string keeps the returned reference valid.
template <size_t N> const std::string& NameAt(const std::array<std::string, N>& names, int index) {
    static const std::string none;
    return index >= 0 && index < static_cast<int>(N) ? names[static_cast<size_t>(index)] : none;
}

// Needs pos to be at most text.size(), because the subtraction is unsigned and would wrap around.
// Both the formatter and Scanner keep their positions within that bound.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
    if (text.size() - pos < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[pos + i])) !=
            std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// An "h" is on the 12-hour clock when an am/pm marker follows before the next "h".
bool TwelveHourClockAhead(std::string_view format, size_t pos) {
    bool quoted = false;
    for (; pos < format.size(); ++pos) {
        const char c = format[pos];
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == 'a' || c == 'A')) {
            // The first unquoted "a" settles the question, even when it does not begin a marker.
            return StartsWithNoCase(format, pos, "am/pm") || StartsWithNoCase(format, pos, "a/p") ||
                   StartsWithNoCase(format, pos, "ampm");
        } else if (!quoted && (c == 'h' || c == 'H')) {
            return false;
        }
    }
    return false;
}

// Walks the format from left to right, taking a run of one letter as a token and appending its
// text to out. Formats named by the settings are expanded by a call to itself with level + 1 and
// the same parts, so a date format holding "ddddd" for itself ends once level reaches 3.
void AppendFormatted(std::string& out, std::string_view format, const DateTimeParts& p,
                     const FormatSettings& s, int level) {
    if (level > 2) // the settings' formats may name each other
        return;
    char lastToken = ' ';
    size_t i = 0;
    while (i < format.size()) {
        const char starter = format[i++];
        size_t count = 1;
        // The run compares with the character as written, so "Dd" is two tokens of one letter and
        // not a two-digit day.
        auto takeRun = [&] {
            while (i < format.size() && format[i] == starter) {
                ++i;
                ++count;
            }
        };
        char token = starter >= 'a' && starter <= 'z' ? static_cast<char>(starter - 'a' + 'A') : starter;
        if (token >= 'A' && token <= 'Z') {
            // Separators and quoted text do not change lastToken, so "hh:mm" gives minutes. After
            // that the last token is N, and a further "mm" in the same format is the month again.
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y':
            takeRun();
            // Three letters count as the long form: "yyy" prints 2004 just as "yyyy" does, while
            // "yy" prints 04.
            if (count <= 2)
                AppendNumber(out, p.year % 100, 2);
            else
                AppendNumber(out, p.year, 4);
            break;
        case 'M':
            takeRun();
            if (count <= 2)
                AppendNumber(out, p.month, static_cast<int>(count));
            else
                out += NameAt(count == 3 ? s.shortMonthNames : s.longMonthNames, p.month - 1);
            break;
        case 'D':
            takeRun();
            // The run length picks the form: one or two letters are the minimum digits, three the
            // short name, four the long name, five the short date format and six or more the long
            // one.
            if (count <= 2)
                AppendNumber(out, p.day, static_cast<int>(count));
            else if (count == 3)
                out += NameAt(s.shortDayNames, p.dayOfWeek);
            else if (count == 4)
                out += NameAt(s.longDayNames, p.dayOfWeek);
            else
                AppendFormatted(out, count == 5 ? s.shortDateFormat : s.longDateFormat, p, s, level + 1);
            break;
        case 'H': {
            takeRun();
            int hour = p.hour;
            // The search starts behind this run, so a marker standing before the hour has no
            // effect. On the 12-hour clock 0 becomes 12, 12 stays, and 14 becomes 2.
            if (TwelveHourClockAhead(format, i))
                hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
            AppendNumber(out, hour, count >= 2 ? 2 : 1);
            break;
        }
        case 'N':
            takeRun();
            AppendNumber(out, p.minute, count >= 2 ? 2 : 1);
            break;
        case 'S':
            takeRun();
            AppendNumber(out, p.second, count >= 2 ? 2 : 1);
            break;
        case 'Z':
            takeRun();
            AppendNumber(out, p.millisecond, count >= 3 ? 3 : static_cast<int>(count));
            break;
        case 'T':
            takeRun();
            AppendFormatted(out, count == 1 ? s.shortTimeFormat : s.longTimeFormat, p, s, level + 1);
            break;
        case 'C':
            takeRun();
            AppendFormatted(out, s.shortDateFormat, p, s, level + 1);
            // At exact midnight the time and the blank before it are left out, so a plain date
            // prints without "00:00:00".
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0) {
                out += ' ';
                AppendFormatted(out, s.longTimeFormat, p, s, level + 1);
            }
            break;
        case 'A': {
            const size_t start = i - 1;
            const bool pm = p.hour >= 12;
            // The text comes from the format itself and keeps its case: for 14:00 "am/pm" gives
            // "pm" from offset 3 and "AM/PM" gives "PM". The "ampm" form below has fixed capitals.
            if (StartsWithNoCase(format, start, "am/pm")) {
                out.append(format.substr(pm ? start + 3 : start, 2));
                i = start + 5;
            } else if (StartsWithNoCase(format, start, "a/p")) {
                out += format[pm ? start + 2 : start];
                i = start + 3;
            } else if (StartsWithNoCase(format, start, "ampm")) {
                out += pm ? "PM" : "AM";
                i = start + 4;
            } else {
                // An "a" without a marker is plain text; the letters behind it are then read as
                // tokens of their own.
                out += starter;
            }
            break;
        }
        case '/':
            // A separator set to '\0' means none, so nothing is written.
            if (s.dateSeparator != '\0')
                out += s.dateSeparator;
            break;
        case ':':
            if (s.timeSeparator != '\0')
                out += s.timeSeparator;
            break;
        case '\'':
        case '"': {
            // Only the same quote character closes the literal, so the other kind can stand inside
            // it. Without a closing quote the rest of the format is literal.
            const size_t close = format.find(starter, i);
            out.append(
                format.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i));
            i = close == std::string_view::npos ? format.size() : close + 1;
            break;
        }
        default:
            out += starter;
        }
    }
}

// A reader of typed dates and times: numbers, separators and blanks.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    // Up to four digits after optional blanks; length is the number of digits read.
    bool Number(int& value, int& length) {
        SkipBlanks();
        value = 0;
        length = 0;
        // Four digits at most keep the value within 9999. A fifth digit stays unread for the next
        // step: in "07-02-20041" it makes the AtEnd check of TryStrToDate fail.
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && length < 4) {
            value = value * 10 + (text_[pos_++] - '0');
            ++length;
        }
        return length > 0;
    }

    bool Char(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Word(std::string_view word) {
        SkipBlanks();
        if (!StartsWithNoCase(text_, pos_, word))
            return false;
        pos_ += word.size();
        return true;
    }

    // Digits after a decimal separator as milliseconds: ",5" is 500.
    bool Fraction(int& milliseconds) {
        int digits = 0;
        milliseconds = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            if (++digits > 3)
                return false;
            milliseconds = milliseconds * 10 + (text_[pos_++] - '0');
        }
        // Scaling goes by the number of digits read, not by the value, so ",05" becomes 50.
        for (int d = digits; d < 3; ++d)
            milliseconds *= 10;
        return digits > 0;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m or y in the format decides, in either case: "m/d/yyyy" is MDY. A format with none
// of them counts as DMY.
DateOrder OrderOf(std::string_view shortDateFormat) {
    for (char c : shortDateFormat) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'D':
            return DateOrder::DMY;
        case 'M':
            return DateOrder::MDY;
        case 'Y':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::DMY;
}

int CurrentYear() {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}

// Reads two or three numbers and leaves the scanner behind the date, so that a time may follow;
// the caller checks for leftovers. Value is written only when the date exists.
bool ScanDate(Scanner& in, TDateTime& value, const FormatSettings& s) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!in.Number(n1, l1) || !in.Char(s.dateSeparator) || !in.Number(n2, l2))
        return false;
    const DateOrder order = OrderOf(s.shortDateFormat);
    int year = 0, month = 0, day = 0;
    // A second separator commits to a third number, so "07-02-" fails and is not read as day and
    // month.
    if (in.Char(s.dateSeparator)) {
        if (!in.Number(n3, l3))
            return false;
        // The century rule goes by digits typed, not by the value: "04" is completed, while "0004"
        // is the year 4.
        int yearLength = l3;
        switch (order) {
        case DateOrder::DMY:
            year = n3, month = n2, day = n1;
            break;
        case DateOrder::MDY:
            year = n3, month = n1, day = n2;
            break;
        case DateOrder::YMD:
            year = n1, month = n2, day = n3, yearLength = l1;
            break;
        }
        if (yearLength <= 2) {
            // Base is the first year of the window. With a window of 50 in 2026 it is 1976: "76"
            // gives 1976, while "75" gives 1975, which is below base and becomes 2075.
            const int base = CurrentYear() - s.twoDigitYearCenturyWindow;
            year += base / 100 * 100;
            if (year < base)
                year += 100;
        }
    } else {
        year = CurrentYear();
        // Without a year, YMD leaves month before day, the same as MDY.
        if (order == DateOrder::DMY)
            day = n1, month = n2;
        else
            month = n1, day = n2;
    }
    in.Char(s.dateSeparator); // a closing separator is allowed
    return TryEncodeDate(year, month, day, value);
}

// The hour alone is enough, but each time separator must be followed by a number. Ranges are left
// to TryEncodeTime, so "25:00" is read here and refused there.
bool ScanTime(Scanner& in, TDateTime& value, const FormatSettings& s) {
    int hour = 0, minute = 0, second = 0, millisecond = 0, length = 0;
    if (!in.Number(hour, length))
        return false;
    if (in.Char(s.timeSeparator)) {
        if (!in.Number(minute, length))
            return false;
        if (in.Char(s.timeSeparator)) {
            if (!in.Number(second, length))
                return false;
            // A missing decimal separator is fine; one without one to three digits after it is
            // not.
            if (in.Char(s.decimalSeparator) && !in.Fraction(millisecond))
                return false;
        }
    }
    int baseHour = -1;
    if (in.Word("AM"))
        baseHour = 0;
    else if (in.Word("PM"))
        baseHour = 12;
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. Taking it modulo 12 first makes "12 AM" 0, "12
        // PM" 12 and "2 PM" 14.
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    return TryEncodeTime(hour, minute, second, millisecond, value);
}

// For a negative date the time moves away from zero, since the fraction counts forwards there as
// well: -1 and 0.25 make -1.25, whereas plain addition would give -0.75, a time on 30 December.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    return date < 0 ? date - time : date + time;
}

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Returns 0 for a month outside 1 to 12, before the table is indexed. February 2004 is 60 - 31 =
// 29.
int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12)
        return 0;
    const auto& before = kDaysBefore[IsLeapYear(year) ? 1 : 0];
    return before[month] - before[month - 1];
}

// Result is left alone on failure. The month is tested before DaysInMonth is asked, so the day
// check has a real month length to compare with.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    const int y = year - 1;
    // Whole years, their leap days, the months before this one and the day add up to the day
    // number. For 1 March 1900: 693135 + 474 - 18 + 4 + 59 + 1 = 693655, and minus 693594 that is
    // 61.
    const int dayNumber =
        y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[IsLeapYear(year) ? 1 : 0][month - 1] + day;
    result = static_cast<TDateTime>(dayNumber - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const DateTimeParts p = Split(value);
    year = p.year;
    month = p.month;
    day = p.day;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // The largest sum is 86399999, so the fraction stays below 1 and cannot reach the next day.
    const int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    result = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

// A value outside the calendar gives 0:00:00.000, which looks like midnight; DecodeDate tells the
// two apart by its zero date.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    const DateTimeParts p = Split(value);
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    millisecond = p.millisecond;
}

// Date and time come from one clock reading, so midnight cannot fall between them.
TDateTime Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second (tm_sec 60) counts as the last second of its minute.
    const TDateTime time = EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                      static_cast<int>(now.tv_nsec / 1000000));
    return ComposeDateTime(date, time);
}

TDateTime Date() {
    // Truncation removes the time on either side of zero, as the whole part is the day in both
    // cases.
    return std::trunc(Now());
}

// An empty format stands for "c". The value is split once, so nested formats work on the same
// rounded parts.
std::string FormatDateTime(std::string_view format, TDateTime value, const FormatSettings& settings) {
    std::string out;
    AppendFormatted(out, format.empty() ? std::string_view("c") : format, Split(value), settings, 0);
    return out;
}

std::string DateToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

bool TryStrToDate(std::string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner in(text);
    TDateTime result = 0;
    // Parsing goes into a local result, so value keeps its old content on failure; AtEnd refuses
    // text left behind the date.
    if (!ScanDate(in, result, settings) || !in.AtEnd())
        return false;
    value = result;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner in(text);
    TDateTime result = 0;
    if (!ScanTime(in, result, settings) || !in.AtEnd())
        return false;
    value = result;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner in(text);
    TDateTime date = 0;
    TDateTime time = 0;
    // A time is read only if something follows the date. If this reading fails, the whole text is
    // tried again from its start as a time alone, which is how "14:05" gets through.
    if (ScanDate(in, date, settings) && (in.AtEnd() || (ScanTime(in, time, settings) && in.AtEnd()))) {
        value = ComposeDateTime(date, time);
        return true;
    }
    return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(std::string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDate(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid date");
    return value;
}

TDateTime StrToTime(std::string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid time");
    return value;
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return value;
}

} // namespace kv
