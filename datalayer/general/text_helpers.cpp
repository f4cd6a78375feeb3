// Text helpers of the general library.
#include "datalayer/general/text_helpers.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// The index of the first stop character outside apostrophes, or npos.
size_t FindUnquoted(const std::string& s, std::string_view stops) {
    // A doubled apostrophe flips this twice and changes nothing; after an unclosed one no later
    // stop character is found.
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'')
            quoted = !quoted;
        else if (!quoted && stops.find(s[i]) != std::string_view::npos)
            return i;
    }
    return std::string::npos;
}

bool IsDateSeparator(char c, const FormatSettings& settings) {
    return c == '/' || c == settings.dateSeparator;
}

} // namespace

void TrimBlanks(std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    // The all-blank text has returned above, so a last non-blank exists here.
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, first);
}

bool SameBytes(const void* a, const void* b, int n) {
    // A length of zero or less counts as equal and reads neither pointer.
    return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

void StrToCharBuf(char* dest, int maxLen, std::string_view s) {
    // Converted before cutting, so maxLen counts bytes of the code page and a cut cannot split a
    // UTF-8 sequence.
    const std::string bytes = Utf8ToCp1252(s);
    const size_t len = std::min(bytes.size(), static_cast<size_t>(std::max(maxLen, 0)));
    std::memcpy(dest, bytes.data(), len);
    // The zero comes on top of maxLen, so dest needs room for maxLen + 1 bytes.
    dest[len] = '\0';
}

void CutAtSemicolon(std::string& s, std::string& part) {
    // A quoted semicolon does not cut: "a';'b; c" gives the part "a';'b" and leaves "c".
    const size_t stop = FindUnquoted(s, ";");
    if (stop == std::string::npos) {
        part = s;
        s.clear();
    } else {
        part = s.substr(0, stop);
        s.erase(0, stop + 1);
    }
    TrimBlanks(part);
    TrimBlanks(s);
}

void CutToken(std::string& s, std::string& part) {
    const size_t stop = FindUnquoted(s, "?.<");
    if (stop == std::string::npos) {
        part = s;
        s.clear();
    } else if (s[stop] == '?') {
        part = s.substr(0, stop + 1);
        // The character after an undefined-value mark is its separator and goes with it.
        const bool keepNext = stop + 1 < s.size() && (s[stop + 1] == '.' || s[stop + 1] == '<');
        // "x?,y" leaves "y", while "x?.y" leaves ".y"; the minimum covers a mark at the very end.
        s.erase(0, std::min(s.size(), stop + (keepNext ? 1 : 2)));
    } else {
        part = s.substr(0, stop);
        // The stop character stays at the front of s. The caller must take it off before the next
        // call, which would otherwise return an empty part and leave s unchanged.
        s.erase(0, stop);
    }
    TrimBlanks(part);
    TrimBlanks(s);
}

std::string DayMonthFormat(const FormatSettings& settings) {
    std::string format;
    for (char c : settings.shortDateFormat) {
        if (c == 'y' || c == 'Y' || c == ' ')
            continue;
        // Dropping the year can bring two separators together: "dd/yyyy/MM" becomes "dd/MM".
        if (IsDateSeparator(c, settings) && !format.empty() && IsDateSeparator(format.back(), settings))
            continue;
        format += c;
    }
    // Doubles are already merged, so one removal at each end is enough: "yyyy-MM-dd" arrives as
    // "-MM-dd" and leaves as "MM-dd".
    if (!format.empty() && IsDateSeparator(format.front(), settings))
        format.erase(0, 1);
    if (!format.empty() && IsDateSeparator(format.back(), settings))
        format.pop_back();
    return format;
}

std::string MonthDayToStr(int month, int day, const FormatSettings& settings) {
    // A copy of the settings carries the reduced format, so the program's format never changes.
    FormatSettings local = settings;
    local.shortDateFormat = DayMonthFormat(settings);
    // 1996 is a leap year, so 29 February is a valid date here; the year itself is not shown.
    return DateToStr(EncodeDate(1996, month, day), local);
}

std::string TimestampToStr(const TTimeStampRec& stamp) {
    // Numbers are not padded, so the texts do not sort by time: 5 January 2024, 9:03:07 with
    // fraction 0 gives "2024:1:5::9:3:7:0".
    return std::to_string(stamp.year) + ':' + std::to_string(stamp.month) + ':' + std::to_string(stamp.day) +
           "::" + std::to_string(stamp.hour) + ':' + std::to_string(stamp.minute) + ':' +
           std::to_string(stamp.second) + ':' + std::to_string(stamp.fraction);
}

std::string CutChars(const std::string& s, int32_t n) {
    size_t i = 0;
    for (int32_t count = 0; i < s.size() && count < n; ++count) {
        ++i;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along with its
        // first byte and n counts characters.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return s.substr(0, i);
}

} // namespace kv
