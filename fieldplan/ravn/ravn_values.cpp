// The RAVN value mappings and ids.
#include "fieldplan/ravn/ravn_values.h"

#include <cmath>
#include <limits>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/number_text.h"

namespace kv {

int32_t IntToRavn(int32_t i) {
    return IsMissingInt(i) ? RavnMissing : i;
}

int32_t IntToRavn0(int32_t i) {
    return IsMissingInt(i) ? 0 : i;
}

// The real conversions below go through this check, so out-of-range numbers and the marker share
// one path.
double RealRangeCheck(double x) {
    const double a = std::fabs(x);
    // The x != 0 test keeps a true zero, which would otherwise fall under the lower limit. Both
    // limits are themselves kept.
    if (a > 1e9 || (x != 0 && a < 1e-9) || x == RavnMissingReal)
        return MissingFloat;
    return x;
}

double RealToRavn(double x) {
    const double v = RealRangeCheck(x);
    return IsMissingFloat(v) ? RavnMissingReal : v;
}

double RealToRavn0(double x) {
    const double v = RealRangeCheck(x);
    return IsMissingFloat(v) ? 0.0 : v;
}

double RavnToReal(double x) {
    return x == RavnMissingReal ? MissingFloat : x;
}

int32_t DateRecToRavnDate(const TDateRec& date) {
    if (IsMissingDate(date))
        return RavnMissing;
    return date.year * 10000 + date.month * 100 + date.day;
}

TDateRec RavnDateToDateRec(int32_t ravnDate) {
    if (ravnDate == RavnMissing)
        return MissingDate;
    // 20040229 splits into 2004, 2 and 29. The parts are not checked against the calendar.
    return {static_cast<int16_t>(ravnDate / 10000), static_cast<uint16_t>(ravnDate / 100 % 100),
            static_cast<uint16_t>(ravnDate % 100)};
}

int32_t RavnDateToDayNo(int32_t ravnDate) {
    if (ravnDate == RavnMissing)
        return RavnMissing;
    // 790400 is 1900 × 416, and 416 is 13 × 32, so months up to 12 and days up to 31 never run
    // into each other. 20030801 gives 833248 - 790400 + 256 + 1 = 43105. The division must come
    // before the multiplication to drop month and day.
    return ravnDate / 10000 * 416 - 790400 + ravnDate / 100 % 100 * 32 + ravnDate % 100;
}

int32_t DayNoToRavnDate(int32_t dayNo) {
    if (dayNo == RavnMissing)
        return RavnMissing;
    // Undoes RavnDateToDayNo: 43105 / 416 is 103, so 2003; 43105 / 32 is 1347, and 1347 % 13 is
    // month 8; 43105 % 32 is day 1.
    return (dayNo / 416 + 1900) * 10000 + dayNo / 32 % 13 * 100 + dayNo % 32;
}

int32_t RavnToday() {
    return RavnDateOf(Date());
}

int32_t RavnDateOf(TDateTime t) {
    int year, month, day;
    DecodeDate(t, year, month, day);
    return year * 10000 + month * 100 + day;
}

int32_t RavnJaNej(bool b) {
    return b ? 1 : 2;
}

int32_t RavnDyrGrp(int32_t n) {
    return n >= 1 && n <= 3 ? n : RavnMissing;
}

int64_t RavnPropertyId(int32_t oplandNr, int32_t year, int32_t propertyNo) {
    // Catchment 12, year 2003 and property 7 give 120307. The cast on the first factor carries the
    // whole sum in 64 bits. The property number must stay within 0 to 99, or it spills into the
    // year's digits.
    return (int64_t{oplandNr} * 100 + year % 100) * 100 + propertyNo;
}

int64_t RavnSubId(int32_t oplandNr, int32_t year, int32_t propertyNo, int32_t ownNo) {
    // Appends two digits, so ownNo is bound to 0 to 99 too: own number 4 turns 120307 into
    // 12030704.
    return RavnPropertyId(oplandNr, year, propertyNo) * 100 + ownNo;
}

int64_t RavnSampleId(int32_t oplandNr, int32_t year, int32_t propertyNo, int32_t fieldNo, int32_t sampleNo) {
    // The sample number gets a single digit, 0 to 9.
    return RavnSubId(oplandNr, year, propertyNo, fieldNo) * 10 + sampleNo;
}

bool RavnIdFits(int64_t id) {
    return id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
}

bool MatchEjdKey(int32_t ejdLbnr, int32_t year, int32_t oplandNr, int32_t key) {
    // Takes the id apart again: 120307 gives 12, 3 and 7. Only the year's last two digits are
    // stored, so years a century apart match alike.
    return key / 10000 == oplandNr && key / 100 % 100 == year % 100 && key % 100 == ejdLbnr;
}

bool MatchSubKey(int32_t ejdLbnr, int32_t year, int32_t oplandNr, int32_t key) {
    // 12030704 gives 12, 3 and 7; the last two digits, the own number, are not compared.
    return key / 1000000 == oplandNr && key / 10000 % 100 == year % 100 && key / 100 % 100 == ejdLbnr;
}

std::string RavnRemark(const std::string& remark) {
    // One byte per character in code page 1252 lets the loop count characters; in UTF-8 the two
    // letters of "Æø" would fill four bytes.
    const std::string bytes = Utf8ToCp1252(remark);
    for (size_t i = 0; i < bytes.size() && i < 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The hex values are Æ, Ø, Å, æ, ø and å in that code page.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xC6 || c == 0xD8 ||
                            c == 0xC5 || c == 0xE6 || c == 0xF8 || c == 0xE5;
        if (!letter)
            return {};
    }
    return remark;
}

std::array<int32_t, 4> SplitProgramVersion(const std::string& version) {
    std::string rest = version;
    TrimBlanks(rest);
    std::array<int32_t, 4> parts{};
    for (int i = 0; i < 4; ++i) {
        // The fourth part takes all that is left, so "1.2.3.4.5" hands "4.5" to StrToInt, which
        // raises.
        const size_t dot = i < 3 ? rest.find('.') : std::string::npos;
        parts[i] = StrToInt(rest.substr(0, dot));
        // When the points run out the rest becomes empty, so "1.2.3" raises at the fourth part.
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    }
    return parts;
}

} // namespace kv
