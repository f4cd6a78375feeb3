// The total nitrogen utilisation of a field application.
#include "maintenance/converters/manure_utilisation.h"

#include <cmath>
#include <string>

#include "datalayer/general/missing_values.h"
#include "platform/number_text.h"

namespace kv::upg {

// Blanks between digits are skipped too, so "4 5%" reads as 45, while "12,5" stops at the comma
// and gives 12.
int32_t LeadingPercent(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else if (c != ' ') {
            break;
        }
    }
    if (!digits)
        return 0;
    const double value = std::strtod(number.c_str(), nullptr);
    // Too large a value, infinity included, gives 0 here, since casting it to int32_t would be
    // undefined.
    if (!(std::fabs(value) < 2147483647.0))
        return 0;
    // In the default rounding mode 62.5 becomes 62 and 63.5 becomes 64.
    return static_cast<int32_t>(std::nearbyint(value));
}

std::optional<std::string> TotalUtilisationText(double n, double nh4n, double minFaktor, int32_t oldPercent,
                                                int32_t cropMinimumPercent) {
    // Leaving here on n == 0 also keeps the division below from it.
    if (IsMissingFloat(n) || IsMissingFloat(nh4n) || IsMissingFloat(minFaktor) || n == 0)
        return std::nullopt;
    // With n 100, nh4n 60, factor 0.5, old 70 and minimum 40: (4200 + 800) / 100 gives "50".
    const double total = (nh4n * oldPercent + (n - nh4n) * minFaktor * cropMinimumPercent) / n;
    return FormatFloat("#0", total);
}

} // namespace kv::upg
