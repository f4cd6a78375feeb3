// Display texts of date, time and time-stamp fields, partial dates and the short-date reader.
#include "framework/core/date_format.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Day and month are single digits and the year has four, so the template's text has the same
// length as its format wherever a run is one or two letters long.
constexpr TDateRec PartialDateTemplate{1959, 5, 1};

std::string ZeroPadded(int value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

// A piece of a partial date: where it goes in the text and what it becomes.
struct DatePiece {
    DateFormatRun run;
    std::string text;
};

std::string YearPiece(int year, const DateFormatRun& run) {
    const size_t width = run.len == 2 ? 2 : 4;
    // The blanks are as wide as the digits would be, so a date edit's empty "yy" field matches.
    if (year == 0)
        return std::string(width, ' ');
    const std::string digits = ZeroPadded(year, 4);
    return width == 2 ? digits.substr(digits.size() - 2) : digits;
}

std::string MonthOrDayPiece(int value, size_t width) {
    return value == 0 ? std::string(2, ' ') : ZeroPadded(value, width);
}

bool SameDate(const TDateRec& date, int year, int month, int day) {
    return date.year == year && date.month == month && date.day == day;
}

// The piece of s at a 1-based run, cut where s ends.
std::string_view PieceAt(std::string_view s, const DateFormatRun& run) {
    const size_t from = static_cast<size_t>(run.pos - 1);
    if (run.pos == 0 || from >= s.size())
        return {};
    return s.substr(from, static_cast<size_t>(run.len));
}

// A part of a typed date; a year with one or two digits is still to be put in its century.
struct TypedPart {
    int value = 0;
    bool shortYear = false;
};

TypedPart ReadDatePart(std::string_view s, char letter, const std::string& format) {
    const DateFormatRun run = DateFormatSpan(letter, format);
    if (run.pos == 0)
        return {0, true};
    std::string piece(PieceAt(s, run));
    TrimBlanks(piece);
    const bool shortYear =
        !piece.empty() && piece.size() <= 2 &&
        std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
    return {StrToInt(piece), shortYear};
}

} // namespace

std::string FormatDateField(const TDateRec& date, int mode, const FormatSettings& settings) {
    if (IsMissingDate(date))
        return {};
    TDateTime value = 0;
    switch (mode) {
    case DateModeShort:
        if (!TryEncodeDate(date.year, date.month, date.day, value))
            return {};
        return DateToStr(value, settings);
    case DateModeDayMonth:
        // Day and month are shown as in 1996, a leap year, so 29 February is a date here.
        if (!TryEncodeDate(1996, date.month, date.day, value))
            return {};
        return MonthDayToStr(date.month, date.day, settings);
    default:
        return {};
    }
}

std::string FormatPartialDateField(const TDateRec& date, int mode, int32_t packed,
                                   const FormatSettings& settings) {
    if (packed == 0)
        return FormatDateField(date, mode, settings);
    const int year = packed / 10000;
    const int month = (packed % 10000) / 100;
    const int day = packed % 100;
    if (!IsMissingDate(date) && SameDate(date, year, month, day))
        return FormatDateField(date, mode, settings);

    std::string text = FormatDateField(PartialDateTemplate, mode, settings);
    if (text.empty())
        return text;
    // The day-and-month text follows the format without its year, so the places are read there.
    const std::string format = mode == DateModeDayMonth ? DayMonthFormat(settings) : settings.shortDateFormat;
    std::array<DatePiece, 3> pieces;
    pieces[0].run = DateFormatSpan('y', format);
    pieces[0].text = YearPiece(year, pieces[0].run);
    pieces[1].run = DateFormatSpan('M', format);
    pieces[1].text = MonthOrDayPiece(month, 2);
    pieces[2].run = DateFormatSpan('d', format);
    pieces[2].text = MonthOrDayPiece(day, static_cast<size_t>(pieces[2].run.len));
    // From the right, so that a piece wider than its run does not move the places of the others.
    std::sort(pieces.begin(), pieces.end(),
              [](const DatePiece& a, const DatePiece& b) { return a.run.pos > b.run.pos; });
    for (const DatePiece& piece : pieces) {
        const size_t from = static_cast<size_t>(piece.run.pos - 1);
        if (piece.run.pos == 0 || from > text.size())
            continue;
        text.replace(from, static_cast<size_t>(piece.run.len), piece.text);
    }
    return text;
}

std::string FormatTimeField(const TTimeRec& time, const FormatSettings& settings) {
    if (IsMissingTime(time))
        return {};
    return TimeToStr(EncodeTime(time.hour, time.minute, time.second, 0), settings);
}

std::string FormatTimeStampField(const TTimeStampRec& stamp, const FormatSettings& settings) {
    if (IsMissingTimestamp(stamp))
        return {};
    const TDateTime date = EncodeDate(stamp.year, stamp.month, stamp.day);
    const TDateTime time = EncodeTime(stamp.hour, stamp.minute, stamp.second, 0);
    return DateToStr(date, settings) + ' ' + TimeToStr(time, settings);
}

DateFormatRun DateFormatSpan(char letter, std::string_view format) {
    size_t at = format.find(letter);
    if (at == std::string_view::npos) {
        const auto c = static_cast<unsigned char>(letter);
        const char other = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        at = format.find(other);
    }
    if (at == std::string_view::npos)
        return {};
    size_t end = at + 1;
    while (end < format.size() && format[end] == format[at])
        ++end;
    return {static_cast<int>(at) + 1, static_cast<int>(end - at)};
}

TDateTime ParseShortDate(std::string_view s, const FormatSettings& settings) {
    const TypedPart day = ReadDatePart(s, 'd', settings.shortDateFormat);
    const TypedPart month = ReadDatePart(s, 'M', settings.shortDateFormat);
    TypedPart year = ReadDatePart(s, 'y', settings.shortDateFormat);
    if (year.shortYear)
        year.value += year.value < 70 ? 2000 : 1900;
    return EncodeDate(year.value, month.value, day.value);
}

} // namespace kv
