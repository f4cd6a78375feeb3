// Numbers to text and back with explicit separators; never the C locale.
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// A decimal reading of a double: value = 0.<digits> × 10^exponent.
struct Decimal {
    // Kept for zero as well, so code that writes a sign checks IsZero first; otherwise a value
    // rounded away would show as "-0".
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    // The power that goes with a point before the first digit: 123.45 is "12345" with 3, and
    // 0.00123 is "123" with -2. Above zero it is the number of integer digits.
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
};

// Restores the form the other functions count on: no zeros at the end, and exponent 0 once no
// digit is left.
void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The digits of a text in scientific form ("1.2345e+02").
Decimal FromScientificText(std::string_view text, bool negative) {
    Decimal d;
    d.negative = negative;
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus but no plus, so the plus has to go first.
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The text has one digit before the point and Decimal has none, hence one more: "1.2345e+02"
    // becomes "12345" with exponent 3.
    d.exponent = exponent + 1;
    StripTrailingZeros(d);
    return d;
}

// The value correctly rounded to precision + 1 significant digits.
Decimal ScientificDigits(double value, int precision) {
    // A double's exact decimal expansion has at most 767 significant digits.
    char buffer[800];
    // The highest precision passed in is 770, which takes 777 characters with the first digit, the
    // point and an exponent like "e-308", so the buffer cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, precision);
    return FromScientificText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)),
                              std::signbit(value));
}

// The fewest digits that read back to the same double.
Decimal ShortestDigits(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    return FromScientificText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)),
                              std::signbit(value));
}

// Every digit of the double's binary value.
Decimal ExactDecimal(double value) {
    // 771 significant digits are more than a double can have, so nothing is rounded here; the
    // surplus zeros are stripped.
    return ScientificDigits(value, 770);
}

// Keeps the first keep digits, a half rounding away from zero.
void RoundAt(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The cut lies left of the place before the first digit, so the value is under a tenth of a
    // unit there and becomes zero: 0.004 at one decimal gives keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // With keep 0 the first digit decides alone: 0.06 at one decimal is "6" with exponent -1,
    // rounds up, and comes out as "1" with exponent 0, which is 0.1.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry turns nines at the end into zeros, which are not stored, so they are dropped:
        // "1996" kept to three digits becomes "2" with the same exponent.
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        // Only nines were kept, so the number gains a place: 99.9 kept to two digits goes from
        // exponent 2 to "1" with exponent 3, which is 100.
        if (d.digits.empty()) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    StripTrailingZeros(d);
}

// A double has 15 reliable digits: the exact binary value is read once at 15 significant digits,
// so 1.005 rounds as the user reads it and nothing is rounded twice. Values with 15 or more
// integer digits keep every digit of their binary value.
Decimal ReadDecimal(double value) {
    if (value == 0.0) {
        Decimal zero;
        zero.negative = std::signbit(value);
        return zero;
    }
    // A double lies nearer its shortest reading than half a step of the 15th digit, so a reading
    // of 15 digits or fewer is already the exact value read at 15 digits (no half to settle).
    // Not below the normal doubles, whose precision falls short of 15 digits.
    if (std::fabs(value) >= std::numeric_limits<double>::min()) {
        Decimal shortest = ShortestDigits(value);
        // The exponent test keeps large values on the exact path: 1e23 has the shortest digit "1",
        // but its binary value is 99999999999999991611392, and that is what is returned.
        if (shortest.digits.size() <= 15 && shortest.exponent < 15)
            return shortest;
    }
    // 25 digits settle the 15th unless they end in a 5 followed by zeros, which the exact value
    // may lie just below.
    Decimal d = ScientificDigits(value, 24);
    // Sixteen digits ending in 5 look like a half at the 15th, but may be a slightly smaller value
    // rounded up to it; only the exact digits tell which way RoundAt should go.
    if (d.exponent >= 15 || (d.digits.size() == 16 && d.digits.back() == '5'))
        d = ExactDecimal(value);
    if (d.exponent < 15)
        RoundAt(d, 15);
    return d;
}

// Returns an empty string, not "0", below 1, so each caller decides whether a zero is shown. Zeros
// that Decimal does not store are put back: "12" with exponent 4 gives "1200".
std::string IntegerDigits(const Decimal& d) {
    if (d.exponent <= 0)
        return {};
    const size_t count = static_cast<size_t>(d.exponent);
    std::string s = d.digits.substr(0, std::min(count, d.digits.size()));
    s.append(count - s.size(), '0');
    return s;
}

// Every digit after the point, without trailing zeros.
std::string FractionDigits(const Decimal& d) {
    if (d.exponent >= static_cast<int>(d.digits.size()))
        return {};
    if (d.exponent >= 0)
        return d.digits.substr(static_cast<size_t>(d.exponent));
    // A negative exponent stands for zeros right after the point: "5" with -2 gives "005", the
    // fraction of 0.005.
    return std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
}

std::string Grouped(const std::string& digits, char separator) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // Counting the digits still to come puts the groups in line from the right: "1234567" gets
        // a separator after 1 (six left) and after 4 (three left). Digits only; a sign would be
        // counted as one.
        const size_t remaining = digits.size() - i - 1;
        if (remaining > 0 && remaining % 3 == 0)
            out += separator;
    }
    return out;
}

std::string ExponentDigits(int exponent, int minDigits) {
    // The sign is left to the caller. A longer exponent is never cut: minDigits only pads, so 5
    // with 2 gives "05" and 123 stays "123".
    std::string s = std::to_string(std::abs(exponent));
    if (static_cast<int>(s.size()) < minDigits)
        s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    return s;
}

// "d,ddd" + "E" + sign + exponent; mantissa holds at least one digit.
std::string ExponentForm(const std::string& mantissa, int exponent, bool plusSign, int minExponentDigits,
                         char decimalSeparator) {
    std::string out(1, mantissa[0]);
    if (mantissa.size() > 1) {
        out += decimalSeparator;
        out.append(mantissa, 1);
    }
    out += 'E';
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    out += ExponentDigits(exponent, minExponentDigits);
    return out;
}

std::string GeneralForm(Decimal d, int precision, int minExponentDigits, char decimalSeparator) {
    // Rounding comes before the choice of form, since a carry can raise the exponent past the
    // limit tested below.
    RoundAt(d, precision);
    if (d.IsZero())
        return "0";
    std::string out = d.negative ? "-" : "";
    // Exponent -3 still has plain form, so 0.0001 stays as it is while 0.00001 becomes "1E-5".
    // With precision 15, 1e15 has exponent 16 and becomes "1E15". The 1 is taken off because
    // ExponentForm sets the point after the first digit.
    if (d.exponent > precision || d.exponent < -3)
        return out + ExponentForm(d.digits, d.exponent - 1, false, minExponentDigits, decimalSeparator);
    const std::string integer = IntegerDigits(d);
    const std::string fraction = FractionDigits(d);
    out += integer.empty() ? "0" : integer;
    if (!fraction.empty())
        out += decimalSeparator + fraction;
    return out;
}

std::string SpecialValue(double value) {
    // NaN must be caught first: its comparison with 0 is false, and it would come out as "-INF".
    if (std::isnan(value))
        return "NAN";
    return value > 0 ? "INF" : "-INF";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One section of a FormatFloat picture, scanned for its placeholders.
struct Picture {
    // A view into the caller's picture, which has to outlive this object. "#,##0.0#" scans to 4
    // integer places with at least 1 digit, 2 fraction places with at least 1 digit, and thousands
    // set.
    std::string_view text;
    int integerPlaces = 0;
    int fractionPlaces = 0;
    int minIntegerDigits = 0;
    int minFractionDigits = 0;
    bool thousands = false;
    bool scientific = false;
};

bool IsExponentAt(std::string_view s, size_t i) {
    // Without a sign after it, an E is plain text in the picture.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

size_t SkipQuoted(std::string_view s, size_t i) {
    // Only the same kind of quote closes the text, so an apostrophe may stand between double
    // quotes. An unclosed quote runs to the end.
    const size_t close = s.find(s[i], i + 1);
    return close == std::string_view::npos ? s.size() : close + 1;
}

Picture ScanPicture(std::string_view text) {
    Picture p;
    p.text = text;
    bool afterPoint = false;
    int firstIntegerZero = -1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            i = SkipQuoted(text, i);
            continue;
        }
        // From the exponent on, placeholders, points and commas no longer count. RenderPicture
        // likewise copies them out as text after it has written the exponent; the two scans have
        // to agree.
        if (!p.scientific && IsExponentAt(text, i)) {
            p.scientific = true;
            i += 2;
            while (i < text.size() && text[i] == '0')
                ++i;
            continue;
        }
        if ((c == '0' || c == '#') && !p.scientific) {
            if (afterPoint) {
                ++p.fractionPlaces;
                // The last '0' after the point sets the minimum, so a '#' before it is filled as
                // well: "0.#0" shows two decimals at least.
                if (c == '0')
                    p.minFractionDigits = p.fractionPlaces;
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = p.integerPlaces;
                ++p.integerPlaces;
            }
        } else if (c == '.' && !p.scientific) {
            afterPoint = true;
        } else if (c == ',' && !p.scientific) {
            p.thousands = true;
        }
        ++i;
    }
    // Every place from the first '0' to the point is filled: "#0##" has 4 places and its first '0'
    // at index 1, so at least 3 digits.
    if (firstIntegerZero >= 0)
        p.minIntegerDigits = p.integerPlaces - firstIntegerZero;
    return p;
}

std::vector<std::string_view> SplitSections(std::string_view picture) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    size_t i = 0;
    // Stops after two cuts; the third section is cut off separately below. One section is returned
    // at the least, so FormatFloat can read the first without a check, even for an empty picture.
    while (i < picture.size() && sections.size() < 2) {
        if (picture[i] == '\'' || picture[i] == '"') {
            i = SkipQuoted(picture, i);
            continue;
        }
        if (picture[i] == ';') {
            sections.push_back(picture.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    std::string_view last = picture.substr(std::min(start, picture.size()));
    if (sections.size() == 2) {
        // A fourth section is ignored.
        size_t j = 0;
        while (j < last.size()) {
            if (last[j] == '\'' || last[j] == '"') {
                j = SkipQuoted(last, j);
                continue;
            }
            if (last[j] == ';')
                break;
            ++j;
        }
        last = last.substr(0, j);
    }
    sections.push_back(last);
    return sections;
}

// Renders the magnitude of value by the picture; minus is written in front when asked.
std::string RenderPicture(const Picture& p, const Decimal& magnitude, bool minus,
                          const FormatSettings& settings) {
    Decimal d = magnitude;
    std::string integer;
    std::string fraction;
    int exponent = 0;
    if (p.scientific) {
        // Scientific form rounds to significant digits, one for each placeholder: 12345 by
        // "0.00E+00" becomes "123", split into "1" and "23" with exponent 5 - 1 = 4, so
        // "1.23E+04".
        const int places = std::max(1, p.integerPlaces + p.fractionPlaces);
        RoundAt(d, places);
        if (d.IsZero()) {
            integer = std::string(
                static_cast<size_t>(std::min(p.integerPlaces, std::max(1, p.minIntegerDigits))), '0');
        } else {
            std::string mantissa = d.digits;
            // RoundAt strips zeros at the end; they are put back so that there are digits for all
            // integer places and the substr below stays in range.
            mantissa.append(static_cast<size_t>(std::max(0, places - static_cast<int>(mantissa.size()))),
                            '0');
            integer = mantissa.substr(0, static_cast<size_t>(p.integerPlaces));
            fraction = mantissa.substr(static_cast<size_t>(p.integerPlaces));
            exponent = d.exponent - p.integerPlaces;
        }
    } else {
        // Counted from the first digit, the cut falls fractionPlaces after the point: 123.456 with
        // two places keeps 3 + 2 digits and gives 123.46.
        RoundAt(d, d.exponent + p.fractionPlaces);
        integer = IntegerDigits(d);
        fraction = FractionDigits(d);
    }
    if (static_cast<int>(integer.size()) < p.minIntegerDigits)
        integer.insert(0, static_cast<size_t>(p.minIntegerDigits) - integer.size(), '0');
    // Zeros go only from optional '#' places, then the '0' places are filled: by "0.0#", 1.5 stays
    // "1.5" and 1 becomes "1.0".
    while (static_cast<int>(fraction.size()) > p.minFractionDigits && !fraction.empty() &&
           fraction.back() == '0')
        fraction.pop_back();
    if (static_cast<int>(fraction.size()) < p.minFractionDigits)
        fraction.append(static_cast<size_t>(p.minFractionDigits) - fraction.size(), '0');

    const int n = static_cast<int>(integer.size());
    const int places = p.integerPlaces;
    std::string out = minus ? "-" : "";
    auto putIntegerDigit = [&](int k) {
        out += integer[static_cast<size_t>(k)];
        const int remaining = n - k - 1;
        if (p.thousands && !p.scientific && remaining > 0 && remaining % 3 == 0)
            out += settings.thousandSeparator;
    };
    // The integer placeholders write the digits themselves. A picture without them, such as ".00",
    // has the whole integer part put before the point, before the exponent or at the end,
    // whichever comes first.
    bool integerWritten = places > 0;
    auto putAllIntegerDigits = [&] {
        if (!integerWritten)
            for (int k = 0; k < n; ++k)
                putIntegerDigit(k);
        integerWritten = true;
    };

    const std::string_view s = p.text;
    bool afterPoint = false;
    bool exponentWritten = false;
    int integerIndex = 0;
    size_t fractionIndex = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const size_t close = s.find(c, i + 1);
            out.append(
                s.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (!exponentWritten && p.scientific && IsExponentAt(s, i)) {
            putAllIntegerDigits();
            exponentWritten = true;
            out += c;
            // A minus is shown with either sign in the picture, a plus only when the picture has
            // "E+".
            if (exponent < 0)
                out += '-';
            else if (s[i + 1] == '+')
                out += '+';
            i += 2;
            int minDigits = 0;
            while (i < s.size() && s[i] == '0') {
                ++minDigits;
                ++i;
            }
            out += ExponentDigits(exponent, std::clamp(minDigits, 1, 4));
            continue;
        }
        if ((c == '0' || c == '#') && !exponentWritten) {
            if (!afterPoint) {
                // The first placeholder also takes the digits there are no places for: 12345 by
                // "0.00" writes 1234 here and the 5 through its own place.
                if (integerIndex == 0)
                    for (int k = 0; k < n - places; ++k)
                        putIntegerDigit(k);
                // Places are matched to digits from the right, so text between them stays in
                // position: 1234 by "00-00" gives "12-34". A negative k is an optional place the
                // number does not reach, and writes nothing.
                const int k = n - (places - integerIndex);
                if (k >= 0)
                    putIntegerDigit(k);
                ++integerIndex;
            } else {
                if (fractionIndex < fraction.size())
                    out += fraction[fractionIndex];
                ++fractionIndex;
            }
        } else if (c == '.' && !exponentWritten) {
            if (!afterPoint) {
                putAllIntegerDigits();
                afterPoint = true;
                // With no fraction left the separator is dropped too: 5 by "0.##" is "5". A second
                // point in the picture is ignored.
                if (!fraction.empty())
                    out += settings.decimalSeparator;
            }
        } else if (c == ',' && !exponentWritten) {
            // Only asks for thousand separators.
        } else {
            out += c;
        }
        ++i;
    }
    putAllIntegerDigits();
    return out;
}

} // namespace

int HexDigitValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int64_t Round(double x) {
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4,
    // unlike RoundHalfAway. NaN fails the range test below as well, and the cast is reached only
    // by values that fit.
    const double r = std::nearbyint(x);
    // 2^63 is the first double outside int64.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw ERangeError("Invalid floating point operation");
    return static_cast<int64_t>(r);
}

double RoundHalfAway(double x, int decimals) {
    if (!std::isfinite(x))
        return x;
    Decimal d = ReadDecimal(x);
    // Negative decimals round to the left of the point: 1250 with -2 keeps two digits of "125" and
    // gives 1300.
    RoundAt(d, d.exponent + decimals);
    // A value rounded away loses its sign: -0.001 at two decimals is 0.0, not -0.0.
    if (d.IsZero())
        return 0.0;
    // Reading the rounded digits back gives the double nearest to them, without the error of
    // scaling by powers of ten: 1.005 at two decimals goes through "0.101e1" to 1.01.
    const std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::string IntToStr(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    // Spaces are skipped in front only; one at the end makes the text invalid. On failure value is
    // left as it was.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Hexadecimal takes the full 32 bits ("$FFFFFFFF" is -1); decimal stops at the signed range.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    uint64_t magnitude = 0;
    const size_t first = i;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Tested after each digit, so magnitude stays far below 64 bits however long the text is.
        if (magnitude > limit)
            return false;
    }
    // Refuses an empty text, a sign alone, and "$" or "0x" with nothing after it.
    if (i == first)
        return false;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negated as unsigned, since 2147483648 has no positive int32: "-2147483648" keeps its bits
    // and becomes the lowest value. A sign goes with hexadecimal too: "-$FF" is -255.
    if (negative)
        bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& settings) {
    if (!std::isfinite(value))
        return SpecialValue(value);
    // For ffFixed and ffNumber, digits is the number of decimals; for the other two formats it is
    // the least number of exponent digits, held to 0 to 4.
    precision = std::clamp(precision, 1, 18);
    const char separator = settings.decimalSeparator;
    Decimal d = ReadDecimal(value);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return GeneralForm(d, precision, std::clamp(digits, 0, 4), separator);
    case TFloatFormat::ffExponent: {
        RoundAt(d, precision);
        std::string mantissa = d.IsZero() ? "0" : d.digits;
        // RoundAt leaves at most precision digits, so this difference cannot go below zero. All of
        // them are shown: 1.5 with precision 4 has the mantissa "1500".
        mantissa.append(static_cast<size_t>(precision) - mantissa.size(), '0');
        const std::string sign = d.negative && !d.IsZero() ? "-" : "";
        return sign + ExponentForm(mantissa, d.IsZero() ? 0 : d.exponent - 1, true, std::clamp(digits, 0, 4),
                                   separator);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
        const int decimals = std::clamp(digits, 0, 18);
        // The coarser limit wins: 1234.567 with precision 5 and two decimals keeps five digits,
        // not six, and is written as 1234.60.
        RoundAt(d, std::min(precision, d.exponent + decimals));
        // More integer digits than the precision covers, so the general form is used. The value is
        // read again because d is already rounded: 12345 with precision 3 still gives "12345".
        if (d.exponent > precision)
            return GeneralForm(ReadDecimal(value), 15, 0, separator);
        std::string integer = IntegerDigits(d);
        if (integer.empty())
            integer = "0";
        std::string out = d.negative && !d.IsZero() ? "-" : "";
        out += format == TFloatFormat::ffNumber ? Grouped(integer, settings.thousandSeparator) : integer;
        if (decimals > 0) {
            std::string fraction = FractionDigits(d);
            // The rounding above left no more than decimals digits here, so only zeros are added
            // and the count cannot wrap.
            fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
            out += separator + fraction;
        }
        return out;
    }
    }
    return {};
}

std::string FloatToStr(double value, const FormatSettings& settings) {
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Built with a point whatever the settings say, and without a leading plus, which from_chars
    // refuses. A thousand separator is not accepted, so "1.234,5" fails where the decimal
    // separator is a comma.
    std::string plain; // the number as from_chars reads it
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        plain += text[i];
    if (i < text.size() && text[i] == settings.decimalSeparator) {
        plain += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits)
            plain += text[i];
    }
    // Digits on either side of the separator will do, so ",5" and "5," are both read, but a
    // separator alone is not. "INF" and "NAN" end here too.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        const size_t start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            plain += text[i];
        if (i == start)
            return false;
    }
    if (i != text.size())
        return false;
    double result = 0;
    const auto parsed = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    // A number outside the range of a double, such as "1E999", is refused too, and value stays
    // unchanged.
    if (parsed.ec != std::errc() || parsed.ptr != plain.data() + plain.size())
        return false;
    value = result;
    return true;
}

double StrToFloat(std::string_view text, const FormatSettings& settings) {
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string FormatFloat(std::string_view picture, double value, const FormatSettings& settings) {
    const std::vector<std::string_view> sections = SplitSections(picture);
    if (sections[0].empty() || !std::isfinite(value))
        return FloatToStr(value, settings);

    auto sectionFor = [&](size_t index) {
        return index < sections.size() && !sections[index].empty() ? sections[index] : sections[0];
    };
    // Sections go by sign: positive, negative, zero. A missing or empty one falls back to the
    // first through sectionFor.
    const size_t index = value > 0 ? 0 : (value < 0 ? 1 : 2);
    const Decimal magnitude = ReadDecimal(std::fabs(value));
    const Picture picture0 = ScanPicture(sectionFor(index));
    // From 1e18 on, which has exponent 19, a plain picture gives way to the general form; a
    // scientific one takes any size.
    if (!picture0.scientific && magnitude.exponent > 18)
        return FloatToStr(value, settings);

    // A trial rounding, the same as RenderPicture will do, to see whether anything would be left:
    // -0.004 by "0.00;-0.00;'nil'" rounds to zero and is written as "nil", without a minus.
    Decimal rounded = magnitude;
    if (!picture0.scientific)
        RoundAt(rounded, rounded.exponent + picture0.fractionPlaces);
    else
        RoundAt(rounded, std::max(1, picture0.integerPlaces + picture0.fractionPlaces));
    if (rounded.IsZero() && index != 2)
        return RenderPicture(ScanPicture(sectionFor(2)), Decimal{}, false, settings);
    // A negative section brings its own mark, so no minus is added: -5 gives "(5)" by "0;(0)" but
    // "-5" by "0".
    const bool ownNegativeSection = sections.size() > 1 && !sections[1].empty();
    const bool minus = index == 1 && !ownNegativeSection;
    return RenderPicture(picture0, magnitude, minus, settings);
}

std::string FormatNumber(double value, int digits, const FormatSettings& settings) {
    // With 18, the highest precision FloatToStrF takes, the decimals asked for normally decide the
    // rounding: 1234567.891 with two gives 1234567.89, grouped in threes.
    return FloatToStrF(value, TFloatFormat::ffNumber, 18, digits, settings);
}

std::string FloatToSqlText(double value) {
    char buffer[64];
    // Writes the shortest text that reads back to the same double, with a point regardless of any
    // FormatSettings. Unlike FloatToStr it does not round to 15 digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace kv
