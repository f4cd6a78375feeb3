// Fixed-point texts of integer and real record fields, thousand separators and the hexadecimal reader.
#include "framework/controls/number_format.h"

#include <algorithm>
#include <cmath>

#include "datalayer/general/missing_values.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// 10^n, exact for the powers a double holds exactly (|n| <= 22).
double PowerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < std::abs(n); ++i)
        p *= 10.0;
    // A negative power is built as its positive counterpart and inverted once, so -2 gives 1 / 100
    // with a single rounding.
    return n < 0 ? 1.0 / p : p;
}

bool AllDigits(std::string_view s) {
    // An empty text passes, which lets callers accept a missing integer or fraction part such as
    // ",5".
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int HexDigit(char c) {
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // The character '0' also ends here, along with everything that is no hexadecimal digit.
    return 0;
}

} // namespace

std::string FormatFloatFixed(int intDigits, int decimals, double x, const FormatSettings& settings) {
    // The helper reads the product at 15 significant digits, so 1,005 rounds as it reads.
    const double v = RoundHalfAway(x * PowerOfTen(decimals), 0);
    const int precision = std::clamp(intDigits + decimals, 1, 18);
    // Tested after rounding, because rounding up can add a digit. The limit of 18 digits also
    // keeps the value within int64_t, so the cast and the negation below cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) >= PowerOfTen(precision))
        return std::string(FieldErrorText);

    const auto n = static_cast<int64_t>(v);
    std::string digits = std::to_string(n < 0 ? -n : n);
    // One digit more than the decimals, so that a zero stands before the separator: 5 with two
    // decimals is padded to "005" and becomes "0,05".
    const size_t minDigits = static_cast<size_t>(std::max(decimals, 0)) + 1;
    if (digits.size() < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<size_t>(decimals), 1, settings.decimalSeparator);
    // The sign comes from the rounded integer, so -0.004 with two decimals gives "0,00" without a
    // minus.
    return n < 0 ? "-" + digits : digits;
}

std::string FormatIntegerField(int32_t value, int width, int decimals, const FormatSettings& settings) {
    if (value == MissingInt)
        return {};
    // The decimals cancel out in the digit limit, which becomes width + 1: with width 4 and two
    // decimals, 99999 gives "999,99" and 100000 gives "Error".
    return FormatFloatFixed(width - decimals + 1, decimals, value / PowerOfTen(decimals), settings);
}

std::string FormatNumberField(int32_t value, int width, int decimals, const FormatSettings& settings) {
    return FormatIntegerField(value, width, decimals, settings);
}

std::string FormatRealField(double value, int width, int decimals, const FormatSettings& settings) {
    if (value == MissingFloat)
        return {};
    return FormatFloatFixed(width - decimals + 1, decimals, value, settings);
}

std::string InsertThousandSeparators(std::string_view s, const FormatSettings& settings) {
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const size_t point = rest.find(settings.decimalSeparator);
    // Without a separator point is npos, and substr then takes the whole rest as integer digits.
    std::string_view integer = rest.substr(0, point);
    if (!AllDigits(integer))
        return std::string(s);

    std::string text = point == std::string_view::npos ? std::string() : std::string(rest.substr(point));
    if (text.size() == 1) // a separator with no fraction after it is dropped
        text.clear();
    // Groups are moved from the right end of integer to the front of text: "1234567,5" goes
    // through ".567,5" and ".234.567,5" to "1.234.567,5". Stopping at three digits keeps "123"
    // from getting a leading separator.
    while (integer.size() > 3) {
        text.insert(0, integer.substr(integer.size() - 3));
        text.insert(0, 1, settings.thousandSeparator);
        integer.remove_suffix(3);
    }
    text.insert(0, integer);
    return negative ? "-" + text : text;
}

std::string RemoveThousandSeparators(std::string_view s, const FormatSettings& settings) {
    std::string text;
    text.reserve(s.size());
    for (char c : s) {
        if (c != settings.thousandSeparator)
            text += c;
    }
    return text;
}

bool SplitNumberText(std::string_view text, int precision, std::string& intPart, std::string& fracPart,
                     bool& positive, const FormatSettings& settings) {
    std::string s = RemoveThousandSeparators(text, settings);
    // The outputs are set before anything is checked, so the caller gets the split parts even when
    // the answer is false.
    intPart.clear();
    fracPart.clear();
    positive = true;
    if (s.empty())
        return true;
    if (s.front() == '+') {
        s.erase(0, 1);
    } else if (s.front() == '-') {
        s.erase(0, 1);
        positive = false;
    }
    // The split is at the first separator; a second one stays in fracPart and fails the digit
    // check.
    const size_t p = s.find(settings.decimalSeparator);
    if (p == std::string::npos) {
        intPart = s;
    } else {
        intPart = s.substr(0, p);
        fracPart = s.substr(p + 1);
    }
    if (!AllDigits(intPart) || !AllDigits(fracPart))
        return false;
    // Only digits are refused here, so a lone "-" is still valid while the edit has no precision.
    if (precision <= 0)
        return intPart.empty() && fracPart.empty();
    return static_cast<int>(intPart.size() + fracPart.size()) <= MaxTypedDigits;
}

int SignificantIntegerDigits(const std::string& intPart) {
    const size_t first = intPart.find_first_not_of('0');
    // A text of zeros only, or an empty one, counts as 0 digits; "007" counts as 1.
    return first == std::string::npos ? 0 : static_cast<int>(intPart.size() - first);
}

int32_t HexToInt(std::string_view s) {
    // Unsigned, so that eight digits fill all 32 bits without signed overflow; the sign appears
    // only in the final cast.
    uint32_t result = 0;
    for (char c : s.substr(0, 8))
        result = result * 16 + static_cast<uint32_t>(HexDigit(c));
    return static_cast<int32_t>(result);
}

} // namespace kv
