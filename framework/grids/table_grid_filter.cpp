/*
 * Turns the filter text of a grid column into conditions and tests a record's field against them.
 * ParseFilter cuts the text at semicolons, and ParseCondition splits each part into a low value,
 * an operator and a high value, all still text. FieldFilterCompare binds a comparison to one field
 * of one record, and FilterAccepts asks it where each value lies until one condition holds. The
 * sign is that of the filter value against the field, so -1 means the field is the larger; no sign
 * at all means the value can't be read for that type, and the condition then fails.
 */
#include "framework/grids/table_grid_filter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "framework/controls/field_format.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {
namespace {

std::string Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// Reads a value from pos up to an unquoted "." or "<"; an unquoted "?" ends it after itself and
// swallows the character after it unless that starts an operator.
std::string ReadValue(std::string_view text, size_t& pos) {
    // The quotes stay in the value, so that a quoted '?' can later be told from the bare ? that
    // stands for a missing value.
    std::string value;
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == '.' || c == '<'))
            break;
        else if (!quoted && c == '?') {
            value += c;
            ++pos;
            if (pos < text.size() && text[pos] != '.' && text[pos] != '<')
                ++pos;
            break;
        }
        value += c;
        ++pos;
    }
    return Trimmed(value);
}

TKvFilterCondition ParseCondition(std::string_view text) {
    TKvFilterCondition condition;
    size_t pos = 0;
    std::string low = ReadValue(text, pos);
    if (!low.empty())
        condition.low = std::move(low);
    if (pos < text.size()) {
        // Operators are two characters long: "2..5" gives low 2, ".." and high 5, while "<>5" has
        // no low value. Without an operator the part is a plain value to be equal to.
        condition.op = std::string(text.substr(pos, 2));
        pos = std::min(text.size(), pos + 2);
        std::string high = Trimmed(text.substr(pos));
        if (!high.empty())
            condition.high = std::move(high);
    }
    return condition;
}

// With a field of 5, "2..5" holds because the signs are -1 and 0, but "2<<5" does not, as it
// leaves out both ends.
bool Holds(const TKvFilterCondition& c, const TKvFilterCompare& compare) {
    const auto sign = [&](const std::optional<std::string>& v) { return compare(*v); };
    const bool inclusive = c.op == "..";
    if (c.op.empty()) {
        const auto s = c.low ? sign(c.low) : std::nullopt;
        return s && *s == 0;
    }
    if (c.low && c.high) {
        const auto a = sign(c.low);
        const auto b = sign(c.high);
        if (!a || !b)
            return false;
        return inclusive ? (*a <= 0 && *b >= 0) : (*a < 0 && *b > 0);
    }
    if (c.low) {
        const auto a = sign(c.low);
        return a && (inclusive ? *a <= 0 : *a < 0);
    }
    if (c.high) {
        const auto b = sign(c.high);
        if (!b)
            return false;
        if (inclusive)
            return *b >= 0;
        // Without a low value "<<5" means below 5, and "<>5" anything but 5. A value that can't be
        // read was turned away above, so it does not count as different.
        return c.op == "<<" ? *b > 0 : *b != 0;
    }
    // An operator with no value on either side matches nothing.
    return false;
}

// Compares instead of subtracting, since the difference of two unsigned sizes would wrap round.
template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Upper case in code page 1252, where these letters lie 0x20 above their capitals: ø F8 becomes Ø
// D8. F7 is left out because it is the division sign, not a letter.
unsigned char Folded(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

} // namespace

// Orders by byte value after folding, not by a dictionary; when one text begins the other, the
// shorter comes first, so "ab" against "ABC" gives -1.
int CompareTextNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int s =
            Sign(Folded(static_cast<unsigned char>(a[i])), Folded(static_cast<unsigned char>(b[i])));
        if (s != 0)
            return s;
    }
    return Sign(a.size(), b.size());
}

namespace {

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return value.substr(1, value.size() - 2);
    return value;
}

// A yes/no field is filtered by its letters: "J" above "N" above "?", the field that is neither.
// decimals above 0 name the bit of a 32-bit field, else the field is a "J"/"N" character.
std::optional<int> YesNoSign(const std::string& value, const char* field, int decimals) {
    const auto rank = [](char c) { return c == 'J' || c == 'j' ? 1 : c == 'N' || c == 'n' ? 0 : -1; };
    const std::string wanted = Unquoted(value);
    // Only a single J, N or ? in either case can be compared; other text gives no sign.
    if (wanted.size() != 1 || (wanted != "?" && rank(wanted[0]) < 0))
        return std::nullopt;
    int stored = 0;
    if (decimals != 0) {
        std::int32_t bits = 0;
        std::memcpy(&bits, field, sizeof bits);
        stored = IsBitSet(bits, decimals) ? 1 : 0;
    } else {
        // A character that is neither J nor N ranks -1, the same as "?", so the filter "?" finds
        // it. A bit is 0 or 1 and is not found that way.
        stored = rank(field[0]);
    }
    return Sign(wanted == "?" ? -1 : rank(wanted[0]), stored);
}

FormatSettings FilterFormat() {
    FormatSettings settings = DanishFormatSettings();
    // Numbers are typed with a decimal comma, because an unquoted dot ends the value in ReadValue.
    settings.decimalSeparator = ',';
    return settings;
}

} // namespace

std::vector<TKvFilterCondition> ParseFilter(std::string_view filter) {
    std::vector<TKvFilterCondition> conditions;
    bool quoted = false;
    size_t start = 0;
    // Runs one step past the end so that the last part is taken as well. Blank parts are dropped:
    // "1;;5..9" gives two conditions, and a semicolon within quotes does not split.
    for (size_t i = 0; i <= filter.size(); ++i) {
        if (i < filter.size() && filter[i] == '\'')
            quoted = !quoted;
        if (i == filter.size() || (!quoted && filter[i] == ';')) {
            const std::string part = Trimmed(filter.substr(start, i - start));
            if (!part.empty())
                conditions.push_back(ParseCondition(part));
            start = i + 1;
        }
    }
    return conditions;
}

// One condition is enough. An empty list accepts nothing, so a blank filter does not mean all rows
// here.
bool FilterAccepts(const std::vector<TKvFilterCondition>& conditions, const TKvFilterCompare& compare) {
    for (const TKvFilterCondition& condition : conditions)
        if (Holds(condition, compare))
            return true;
    return false;
}

bool SupportsFilter(const TKvGridColumnApp& app) {
    // strchr also finds the closing zero of its string, so a type of '\0' has to be ruled out
    // separately.
    return std::strchr("BILNURCMP", app.BaseType) != nullptr && app.BaseType != '\0';
}

// The returned function keeps a pointer into record, not a copy, so the record must outlive it.
// For an unsupported type it gives no sign, and no condition holds.
TKvFilterCompare FieldFilterCompare(const TKvGridColumnApp& app, const void* record) {
    const char* field = static_cast<const char*>(record) + app.ShowOffset;
    const char type = app.BaseType;
    const int decimals = app.BaseDecimal;
    if (!SupportsFilter(app))
        return [](const std::string&) { return std::optional<int>(); };
    return [field, type, decimals](const std::string& value) -> std::optional<int> {
        const bool missing = value == "?";
        if (type == 'C' || type == 'M' || type == 'P') {
            const std::string own(field, strnlen(field, 4096));
            // The filter is UTF-8 and the field code page 1252, so the value is converted first. A
            // bare ? stands for an empty text, a quoted one for the character itself.
            return CompareTextNoCase(missing ? std::string() : Utf8ToCp1252(Unquoted(value)), own);
        }
        if (type == 'B')
            return YesNoSign(value, field, decimals);
        if (type == 'R') {
            double stored = 0;
            std::memcpy(&stored, field, sizeof stored);
            // For ? the wanted value is the missing marker itself, so equality finds the fields
            // that hold it.
            double wanted = MissingFloat;
            if (!missing && !TryStrToFloat(value, wanted, FilterFormat()))
                return std::nullopt;
            return Sign(wanted, stored);
        }
        std::int32_t stored = 0;
        std::memcpy(&stored, field, sizeof stored);
        // Held in 64 bits so that a typed number beyond the 32-bit range compares as larger or
        // smaller instead of wrapping.
        std::int64_t wanted = MissingInt;
        if (!missing) {
            double number = 0;
            if (!TryStrToFloat(value, number, FilterFormat()))
                return std::nullopt;
            // The field stores a whole number scaled by its decimals: with two, "2,75" becomes
            // 275. Rounding is needed because 0.29 * 100 falls just under 29 in floating point and
            // would be cut to 28.
            wanted = std::llround(number * std::pow(10.0, decimals));
        }
        return Sign<std::int64_t>(wanted, stored);
    };
}

} // namespace kv
