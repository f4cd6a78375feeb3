// The texts SQLite's numeric affinity turns into an infinity.
#include "platform/sqlite/sqlite_numeric_text.h"

#include <charconv>
#include <system_error>

namespace kv {

namespace {

bool IsSqliteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Checks the whole text as a decimal number while tracking its size, then lets from_chars say
// whether it fits a double. "1e999" gives magnitude 1 + 999 = 1000 and is out of range, so true;
// "1e-999" gives -998, so false.
bool SqliteReadsAsInfinity(std::string_view text) {
    while (!text.empty() && IsSqliteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSqliteSpace(text.back()))
        text.remove_suffix(1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t number = i;
    // The power of ten of the first digit that is not 0, counted from the decimal point.
    long magnitude = 0;
    bool significant = false;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        significant = significant || text[i] != '0';
        // Leading zeros do not count: "0012" gives 2.
        magnitude += significant ? 1 : 0;
    }
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            // Zeros right after the point lower it until a significant digit comes: "0.001" gives
            // -2.
            magnitude -= !significant && text[i] == '0' ? 1 : 0;
            significant = significant || text[i] != '0';
        }
    // "5." and ".5" pass; a lone sign or point does not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponentDigits = i;
        long exponent = 0;
        // Stops growing from 100000 on, so a long exponent cannot overflow, yet its digits are
        // still consumed.
        for (; i < text.size() && IsDigit(text[i]); ++i)
            exponent = exponent < 100000 ? exponent * 10 + (text[i] - '0') : exponent;
        if (i == exponentDigits)
            return false;
        magnitude += negative ? -exponent : exponent;
    }
    // Trailing text is no number, and "0e999" is still zero.
    if (i != text.size() || !significant)
        return false;
    // from_chars answers out of range on both sides; the magnitude tells which.
    double value = 0;
    // Starts after the sign, as from_chars takes no leading '+'.
    const auto [end, ec] = std::from_chars(text.data() + number, text.data() + text.size(), value);
    return ec == std::errc::result_out_of_range && magnitude > 0;
}

} // namespace kv
