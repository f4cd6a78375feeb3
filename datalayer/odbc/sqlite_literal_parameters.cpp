// Key values of a select out of its text, as SQLite's tokenizer reads the text.
#include "datalayer/odbc/sqlite_literal_parameters.h"

#include "datalayer/odbc/sql_lexing.h"

namespace kv {

namespace {

using sql_chars::IsDigit;
using sql_chars::IsIdChar;
using sql_chars::IsSpace;

using sql_chars::AfterQuoted;

// Replaces literals that follow a comparison in a select by ? and collects their values in the
// order of the markers. LiftLiterals walks the text once, token by token, and copies the stretches
// between lifted literals as they stand. The last run of operator characters is remembered across
// blanks, and IsComparison must accept it before a literal goes. A comment, a parameter or an
// unclosed quote gives up the whole text, whatever was lifted by then.
bool IsComparison(std::string_view op) {
    return op == "=" || op == "==" || op == "!=" || op == "<>" || op == "<" || op == "<=" || op == ">" ||
           op == ">=";
}

// Decimal digits as a whole number of 64 bits, negated when minus.
bool WholeNumber(std::string_view digits, bool minus, std::int64_t& value) {
    // Nineteen digits reach at most 9999999999999999999, which an unsigned 64-bit number holds, so
    // the sum below cannot wrap before it is compared with INT64_MAX.
    if (digits.empty() || digits.size() > 19)
        return false;
    std::uint64_t n = 0;
    for (const char c : digits)
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // The digits are tested without their sign, so -9223372036854775808 is turned down too and
    // stays in the text.
    if (n > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    value = minus ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}

bool StartsWithSelect(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    static constexpr std::string_view select = "select";
    // Asking for one character more than the word keeps the index in range; "selected" fails
    // because an e follows.
    if (s.size() - i < select.size() + 1 || IsIdChar(s[i + select.size()]))
        return false;
    for (size_t k = 0; k < select.size(); ++k)
        if ((s[i + k] | 0x20) != select[k])
            return false;
    return true;
}

} // namespace

// After false, lifted may hold a half-built text and some values, so only the text as written can
// be run.
bool LiftLiterals(std::string_view s, TLiftedSql& lifted) {
    lifted.values.clear();
    if (!StartsWithSelect(s))
        return false;
    lifted.sql.clear();
    size_t copied = 0; // s up to here is in lifted.sql
    size_t opStart = 0, opEnd = 0; // the run of operator characters just before the current token
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Blanks leave opEnd alone, so "a = 5" is lifted as "a=5" is.
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-')
            return false; // comments: left to SQLite as they stand
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
            return false;
        if (c == '?' || c == ':' || c == '@' || c == '#' || (c == '$' && (i == 0 || !IsIdChar(s[i - 1]))))
            return false; // parameters of its own
        if (c == '=' || c == '<' || c == '>' || c == '!') {
            // A character that does not touch the run before it starts a new one. For -> the start
            // moves back over the minus, so the run reads "->" and not ">", and the literal after
            // it stays.
            if (opEnd != i)
                opStart = c == '>' && i > 0 && s[i - 1] == '-' ? i - 1 : i; // JSON's -> and ->>
            opEnd = i + 1;
            ++i;
            continue;
        }
        const bool afterComparison =
            opEnd != 0 && IsComparison(std::string_view(s.data() + opStart, opEnd - opStart));
        // A minus right after a comparison, then a whole number: both go.
        if (c == '-' && afterComparison && i + 1 < s.size() && IsDigit(s[i + 1])) {
            size_t end = i + 1;
            while (end < s.size() && IsDigit(s[end]))
                ++end;
            TLiftedValue value;
            if ((end == s.size() || (!IsIdChar(s[end]) && s[end] != '.')) &&
                WholeNumber(s.substr(i + 1, end - i - 1), true, value.integer)) {
                // Copies from behind the last lifted literal up to this one; setting copied to end
                // then leaves the literal itself out.
                lifted.sql.append(s.substr(copied, i - copied)).append("?");
                lifted.values.push_back(std::move(value));
                copied = end;
            }
            // Of -1.5 only -1 is passed here. With opEnd at 0 the .5 is then read as a number
            // after no comparison and stays as well.
            i = end;
            opEnd = 0;
            continue;
        }
        // Any other token ends the reach of the operator; afterComparison was worked out before
        // and still holds for this token.
        opEnd = 0;
        if (c == '\'') {
            const size_t end = AfterQuoted(s, i, '\'');
            if (end == std::string_view::npos)
                return false;
            if (afterComparison) {
                TLiftedValue value;
                value.isText = true;
                // end lies past the closing quote, so a quote met here is the first of a doubled
                // pair: it is kept and its twin skipped, and 'it''s' gives it's.
                for (size_t k = i + 1; k + 1 < end; ++k) {
                    value.text += s[k];
                    if (s[k] == '\'')
                        ++k;
                }
                lifted.sql.append(s.substr(copied, i - copied)).append("?");
                lifted.values.push_back(std::move(value));
                copied = end;
            }
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            // A name in brackets ends at the first ], with no doubling. Names are passed whole, so
            // "a = 1" as a quoted name lifts nothing.
            const size_t end = c == '[' ? s.find(']', i + 1) : AfterQuoted(s, i, c);
            if (end == std::string_view::npos)
                return false;
            i = c == '[' ? end + 1 : end;
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            size_t end = i;
            // For .5 no digit is passed here, and the point then makes whole false.
            while (end < s.size() && IsDigit(s[end]))
                ++end;
            // A real, a hexadecimal number or one run into a name stays as it is.
            const bool whole = end == s.size() || (!IsIdChar(s[end]) && s[end] != '.');
            // Takes in the rest of 1.5, 1e3 or 0x10, so that its tail is not read as a token of
            // its own.
            while (end < s.size() && (IsIdChar(s[end]) || s[end] == '.'))
                ++end;
            TLiftedValue value;
            if (afterComparison && whole && WholeNumber(s.substr(i, end - i), false, value.integer)) {
                lifted.sql.append(s.substr(copied, i - copied)).append("?");
                lifted.values.push_back(std::move(value));
                copied = end;
            }
            i = end;
        } else if (IsIdChar(c)) {
            // A blob X'..' is a word and a quote: neither is taken.
            while (i < s.size() && IsIdChar(s[i]))
                ++i;
            if (i < s.size() && s[i] == '\'' && i >= 1 && (s[i - 1] == 'x' || s[i - 1] == 'X')) {
                const size_t end = AfterQuoted(s, i, '\'');
                if (end == std::string_view::npos)
                    return false;
                i = end;
            }
        } else {
            // Signs and brackets land here with opEnd at 0, so the 5 of "= (5)" or "= +5" stays in
            // the text.
            ++i;
        }
    }
    if (lifted.values.empty())
        return false;
    lifted.sql.append(s.substr(copied));
    return true;
}

} // namespace kv
