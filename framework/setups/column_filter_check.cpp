// The column filter rule.
#include "framework/setups/column_filter_check.h"

#include <vector>

#include "framework/core/translate.h"
#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Checks a column filter text from left to right and returns the message of the first fault it
// meets, or an empty string. The text is cut into conditions, and a position moving through each
// condition splits it into a first value, an operator of two characters and a second value. The
// shape of a condition is judged before its values, so a wrong operator is reported ahead of a
// wrong number. The pieces are views into the caller's text; a value is copied only when it is
// tested against the column type.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The conditions, split at the ';' outside single quotes.
std::vector<std::string_view> Conditions(std::string_view text) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A doubled quote inside a string flips the flag twice and leaves it as it was. In 'a;b'
        // the ';' is met while the flag is set, so the text stays one condition.
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == ';' && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one part: "" gives one empty
    // condition, and "1;" gives "1" and "".
    parts.push_back(text.substr(start));
    return parts;
}

// A value from pos: up to the next '.' or '<' outside quotes, or up to and including a '?'.
std::string_view ReadValue(std::string_view c, size_t& pos) {
    const size_t start = pos;
    bool quoted = false;
    while (pos < c.size()) {
        const char ch = c[pos];
        if (ch == '\'')
            quoted = !quoted;
        else if (!quoted && (ch == '.' || ch == '<'))
            break;
        else if (!quoted && ch == '?') {
            // The '?' is taken into the value, so "?5" gives "?" with pos at the '5', while '.'
            // and '<' are left for the operator.
            ++pos;
            break;
        }
        ++pos;
    }
    return Trim(c.substr(start, pos - start));
}

std::string Message(const char* text, const std::vector<FormatArg>& args = {}) {
    return Format(Translate(text), args);
}

std::string ValueError(std::string_view value, char type, int precision, int decimals,
                       const FormatSettings& s) {
    const std::string v(value);
    TDateTime when = 0;
    double number = 0;
    switch (type) {
    case 'B':
        return v == "j" || v == "J" || v == "n" || v == "N"
                   ? ""
                   : Message("¤0 %0:s er ikke en gyldig j/n værdi", {v});
    case 'C':
    case 'L':
    case 'M':
        // A lone quote is both the first and the last character; the length test keeps it from
        // passing as a string.
        return v.size() >= 2 && v.front() == '\'' && v.back() == '\''
                   ? ""
                   : Message("¤0 Strengværdier skal omkranses af citationstegn, fx 'Vest'");
    case 'D':
        return TryStrToDate(v, when, s) ? "" : Message("¤0 %0:s er ikke en gyldig dato", {v});
    case 'S':
        return TryStrToDateTime(v, when, s) ? "" : Message("¤0 %0:s er ikke et gyldigt tidsstempel", {v});
    case 'T':
        return TryStrToTime(v, when, s) ? "" : Message("¤0 %0:s er ikke en gyldig tid", {v});
    case 'I':
    case 'N':
    case 'R':
        break;
    default:
        return "";
    }
    if (!TryStrToFloat(v, number, s))
        return Message("¤0 Ugyldig talværdi: %0:s", {v});
    if (type != 'N')
        return "";
    const std::vector<FormatArg> args = {v, std::to_string(precision), std::to_string(decimals)};
    // The decimals are counted in the text as typed, trailing zeros too: "12,34" has 5 - 2 - 1 = 2
    // decimals, one too many for N,5,1.
    if (const size_t sep = v.find(s.decimalSeparator);
        sep != std::string::npos && static_cast<int>(v.size() - sep - 1) > decimals)
        return Message("¤0 Der er flere decimaler i tallet %0:s end angivet i typen: N,%1:s,%2:s", args);
    std::string digits = v;
    for (const char strip : {s.decimalSeparator, '+', '-'})
        if (const size_t at = digits.find(strip); at != std::string::npos)
            digits.erase(at, 1);
    // Whole digits and decimals share the precision: "-1234,5" is stripped to "12345", 5 digits,
    // which N,5,1 just allows.
    if (static_cast<int>(digits.size()) > precision)
        return Message("¤0 Der er flere cifre i tallet %0:s end angivet i typen: N,%1:s,%2:s", args);
    return "";
}

} // namespace

std::string FilterTextError(std::string_view text, char baseType, int basePrecision, int baseDecimal,
                            const FormatSettings& settings) {
    for (std::string_view raw : Conditions(text)) {
        const std::string_view c = Trim(raw);
        if (c.empty())
            return "";
        size_t pos = 0;
        const std::string_view first = ReadValue(c, pos);
        std::string_view op;
        std::string_view second;
        if (pos < c.size()) {
            const bool afterUndefined = !first.empty() && first.back() == '?';
            if (afterUndefined && c[pos] != '.' && c[pos] != '<') {
                // Only a '?' can end the first value ahead of something other than '.' or '<'. The
                // second value is read without an operator, so that "?5" gets the message about
                // two values below.
                second = ReadValue(c, pos);
            } else {
                op = c.substr(pos, 2);
                pos += op.size();
                if (!first.empty() && op != ".." && op != "<<")
                    return Message("¤0 Illegal operator; skal være .. eller <<");
                if (first.empty() && op != ".." && op != "<<" && op != "<>")
                    return Message("¤0 Illegal operator; skal være .. eller << eller <>");
                second = ReadValue(c, pos);
            }
            // The second value stops at a further '.' or '<', so "1..2..3" leaves "..3" here.
            if (!Trim(c.substr(pos)).empty())
                return Message("¤0 Formatfejl, en betingelse er: Værdi Operator Værdi");
        }
        if (!first.empty() && !second.empty() && op.empty())
            return Message("¤0 Formatfejl, 2 værdier uden operator er ikke tilladt");
        if (first.empty() && second.empty())
            return Message("¤0 Der skal være minimum en værdi (evt. ?) i en betingelse");
        if (second == "?")
            return Message("¤0 Undefineret 2. værdi har ingen mening");
        for (std::string_view value : {first, second}) {
            if (value.empty() || value == "?")
                continue;
            if (std::string error = ValueError(value, baseType, basePrecision, baseDecimal, settings);
                !error.empty())
                return error;
        }
    }
    return "";
}

} // namespace kv
