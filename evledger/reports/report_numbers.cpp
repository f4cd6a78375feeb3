/*
 * Turns figures into printed text and judges printed text as figures, both by the separators of
 * the settings passed in. ReadsAsReportNumber checks the grouping itself and hands a plain number
 * to the parser, while IsValue leaves the reading to TryStrToFloat and adds the test for 0.
 */
#include "evledger/reports/report_numbers.h"

#include <cctype>

#include "datalayer/general/missing_values.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

std::string ReportNumber(double value, int decimals, const FormatSettings& settings) {
    if (IsMissingFloat(value)) {
        return {};
    }
    std::string text = Format("%2.*n", {decimals, value}, settings);
    // The width of 2 pads a single digit, so 4 comes out as " 4" and is cut to "4".
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

bool ReadsAsReportNumber(const std::string& caption, const FormatSettings& settings, double& value) {
    std::size_t i = 0;
    const std::size_t n = caption.size();
    std::string plain;
    if (i < n && caption[i] == '-') {
        plain += '-';
        ++i;
    }
    // Digits, grouped by the thousand separator in threes after the first group.
    int group = 0;
    // Set at the first thousand separator. Before it a group may have any length, as in "1234";
    // after it each group needs exactly three digits.
    bool grouped = false;
    bool any = false;
    while (i < n) {
        const char c = caption[i];
        // The cast matters for captions with letters such as "æ": their bytes can be negative as
        // char, which isdigit does not allow.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            ++group;
            any = true;
            if (grouped && group > 3) {
                return false;
            }
        } else if (c == settings.thousandSeparator && any && (!grouped || group == 3)) {
            // Rejects "1234.5" in Danish settings, where the first group already has four digits
            // when the separator comes.
            if (!grouped && group > 3) {
                return false;
            }
            grouped = true;
            group = 0;
        } else {
            break;
        }
        ++i;
    }
    // Catches a last group that is too short, as in "12.34", and captions without a leading digit,
    // such as "-" or ".123".
    if (!any || (grouped && group != 3)) {
        return false;
    }
    if (i < n && caption[i] == settings.decimalSeparator) {
        ++i;
        if (i == n) {
            return false;
        }
        plain += '.';
        for (; i < n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(caption[i]))) {
                return false;
            }
            plain += caption[i];
        }
    }
    if (i != n) {
        return false;
    }
    // By now plain holds only a sign, digits and perhaps a point, so it is parsed with fixed
    // separators instead of the user's.
    FormatSettings point;
    point.decimalSeparator = '.';
    point.thousandSeparator = ',';
    return TryStrToFloat(plain, value, point);
}

bool IsValue(const std::string& text, int mode, const FormatSettings& settings) {
    if (text.empty() || (mode != 0 && mode != 1)) {
        return false;
    }
    double value = 0;
    if (!TryStrToFloat(text, value, settings)) {
        return false;
    }
    return mode == 1 || value != 0;
}

} // namespace kv
