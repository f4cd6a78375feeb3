/*
 * Calculates with and formats numbers and dates in which a marker value stands for missing. The
 * arithmetic functions test their operands for the marker first, then pass on the other operand or
 * return the marker, so that it is not calculated with as a number. The formatters for values that
 * can be missing make the same test and return a fixed text, or else hand the value to the
 * platform's format functions. Nothing is stored between calls.
 */
#include "reports/framework/value_helpers.h"

#include "platform/delphi_format.h"
#include "platform/number_text.h"

#include <cmath>

namespace kv::reports {

namespace {

// Days from 1 January 0001 to 30 December 1899.
constexpr int64_t DateDelta = 693594;

// ffNumber groups the thousands and ffFixed below does not: 1500 without decimals gives "1.500"
// here and "1500" there with the suite's separators.
std::string Number(double x, int decimals, const FormatSettings& settings) {
    return FloatToStrF(x, TFloatFormat::ffNumber, 15, decimals, settings);
}

std::string Fixed(double x, int decimals, const FormatSettings& settings) {
    return FloatToStrF(x, TFloatFormat::ffFixed, 15, decimals, settings);
}

} // namespace

bool IsMissingReal(double x) {
    // A ratio instead of equality: -2e125 gives 2 and is missing, 1e125 gives -1 and is not. NaN
    // fails both comparisons and so is not missing.
    const double q = x / MissingReal;
    return q > 0.1 && q < 10;
}

bool IsMissingInt(int32_t x) {
    return x == MissingInt;
}

void DecodeDateM(TDateTime x, uint16_t& year, uint16_t& month, uint16_t& day) {
    year = month = day = 0;
    // Converting NaN or an infinity to int64_t below would be undefined.
    if (!std::isfinite(x))
        return;
    const double whole = std::trunc(x);
    // -693594 is day 0 and is refused, -693593 is 1 January 0001. The upper limit lies near the
    // year 10113, so the year fits uint16_t.
    if (whole + static_cast<double>(DateDelta) <= 0 || whole > 3e6)
        return;
    int64_t z = static_cast<int64_t>(whole) + DateDelta - 1 + 306; // days since 1 March 0000
    // The calendar repeats every 400 years, which are 146097 days. z is positive here, so the
    // division rounds down.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. For 29 February 2004, day 38046, doe is 1460
    // and yoe is (1460 - 1) / 365 = 3; without the correction it would be 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counting years from March puts the leap day last. In the same example doy is 365, mp 11, the
    // day 29 and the month 2; January and February belong to the next calendar year, so y is 3 +
    // 2000 + 1 = 2004.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

bool IsMissingDate(TDateTime x) {
    // Written as a negation so that NaN also counts as missing.
    if (!(x > 0))
        return true;
    uint16_t year, month, day;
    DecodeDateM(x, year, month, day);
    return year == 1901 && month == 1 && day == 1;
}

double AddM(double x, double y) {
    const bool mx = IsMissingReal(x), my = IsMissingReal(y);
    if (mx && my)
        return MissingReal;
    return mx ? y : my ? x : x + y;
}

double SubM(double x, double y) {
    const bool mx = IsMissingReal(x), my = IsMissingReal(y);
    if (mx && my)
        return MissingReal;
    // A missing x acts as 0 here, so missing minus 5 is -5.
    return mx ? -y : my ? x : x - y;
}

double MulM(double x, double y) {
    return IsMissingReal(x) || IsMissingReal(y) ? MissingReal : x * y;
}

double MulSkipM(double x, double y) {
    const bool mx = IsMissingReal(x), my = IsMissingReal(y);
    if (mx && my)
        return MissingReal;
    // A missing factor acts as 1.
    return mx ? y : my ? x : x * y;
}

double DivM(double x, double y) {
    if (IsMissingReal(x) || IsMissingReal(y))
        return MissingReal;
    // Missing was tested first, so a missing x divided by 0 stays missing and does not become 0.
    return y == 0 ? 0 : x / y;
}

double MulIntRealM(int32_t n, double x) {
    return IsMissingInt(n) || IsMissingReal(x) ? MissingReal : static_cast<double>(n) * x;
}

int32_t AddIntM(int32_t a, int32_t b) {
    const bool ma = IsMissingInt(a), mb = IsMissingInt(b);
    if (ma && mb)
        return MissingInt;
    // Added in 64 bits and cut back, so an overflow wraps: 2147483647 + 1 gives -2147483648.
    return ma ? b : mb ? a : static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

int32_t SubIntM(int32_t a, int32_t b) {
    const bool ma = IsMissingInt(a), mb = IsMissingInt(b);
    if (ma && mb)
        return MissingInt;
    return ma ? b : mb ? a : static_cast<int32_t>(static_cast<int64_t>(a) - b);
}

double IntToRealM(int32_t n) {
    return IsMissingInt(n) ? MissingReal : static_cast<double>(n);
}

// n must be at most 9, since 10 to the tenth does not fit int32_t; RoundToN inherits this limit.
int32_t Power10(int32_t n) {
    int32_t result = 1;
    for (int32_t i = 0; i < n; ++i)
        result *= 10;
    return result;
}

double RoundToN(int32_t n, double x) {
    if (IsMissingReal(x))
        return MissingReal;
    const double scale = Power10(n);
    const double c = x * scale;
    double whole = std::trunc(c);
    const double fraction = std::fabs(c - whole);
    // trunc drops the fraction towards zero, so the step goes outwards by sign: -2.5 gives -2 with
    // fraction 0.5, then -3.
    if (fraction >= 0.5)
        whole += x > 0 ? 1 : -1;
    return whole / scale;
}

std::string FmtReal0(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? " " : Number(x, 0, s);
}
std::string FmtReal1(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? " " : Number(x, 1, s);
}
std::string FmtReal2(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? " " : Number(x, 2, s);
}
std::string FmtInt(int32_t x, const FormatSettings& s) {
    return IsMissingInt(x) ? " " : Number(x, 0, s);
}
std::string FmtIntPlain(int32_t x, const FormatSettings& s) {
    return IsMissingInt(x) ? " " : Fixed(x, 0, s);
}
std::string FmtIntGeneral(int32_t x, const FormatSettings& s) {
    return IsMissingInt(x) ? " " : FloatToStrF(x, TFloatFormat::ffGeneral, 15, 0, s);
}

std::string FmtYear2(int32_t x, const FormatSettings& s) {
    if (IsMissingInt(x))
        return "-";
    // 2004 becomes 4 and prints "04". A negative value is neither reduced nor padded.
    const int32_t value = x >= 100 ? x % 100 : x;
    const std::string text = Number(value, 0, s);
    return value >= 0 && value <= 9 ? "0" + text : text;
}

std::string FmtFixed0(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? "-" : Fixed(x, 0, s);
}
std::string FmtFixed1(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? "-" : Fixed(x, 1, s);
}
std::string FmtFixed2(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? "-" : Fixed(x, 2, s);
}
std::string FmtFixed3(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? "-" : Fixed(x, 3, s);
}

std::string FmtDate(TDateTime x, const FormatSettings& s) {
    return IsMissingDate(x) ? "" : DateToStr(x, s);
}

std::string FmtJaNej(bool x) {
    return x ? "Ja" : "Nej";
}

std::string FmtTwoDecimals(double x, const FormatSettings& s) {
    return IsMissingReal(x) ? "" : Format("%0:.2f", {x}, s);
}

std::string FmtUp2(double x, const FormatSettings& s) {
    if (IsMissingReal(x))
        return "";
    // The product is read at the digits it shows before it is raised, so 1.23 stays 1.23 and
    // is not pushed to 1.24 by the binary remainder of 1.23 * 100.
    const double hundredths = RoundHalfAway(RoundToN(3, x) * 100, 9);
    // Raises away from zero on both sides: 1.2341 is rounded to 1.234, becomes 123.4, then 124,
    // and prints "1,24"; -1.2341 goes to -124.
    const double raised = hundredths >= 0 ? std::ceil(hundredths) : std::floor(hundredths);
    return FmtTwoDecimals(RoundToN(2, raised / 100), s);
}

std::string WithUnit(double x, const std::string& figure, const std::string& unit) {
    // x decides and not the figure, whose text for missing may be " ", "-" or empty.
    return IsMissingReal(x) ? figure : figure + unit;
}

} // namespace kv::reports
