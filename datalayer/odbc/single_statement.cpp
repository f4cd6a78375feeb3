// Finding a second statement in an SQL text.
#include "datalayer/odbc/single_statement.h"

#include <cctype>

namespace kv {

namespace {

// The position after the quoted text, comment or dollar-quoted string that starts at i, or i
// when none starts there. An unclosed one runs to the end.
std::size_t SkipQuoted(std::string_view s, std::size_t i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return s.size();
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        const std::size_t end = s.find('\n', i);
        return end == std::string_view::npos ? s.size() : end + 1;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        const std::size_t end = s.find("*/", i + 2);
        return end == std::string_view::npos ? s.size() : end + 2;
    }
    if (c == '$') {
        std::size_t j = i + 1;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
            ++j;
        if (j < s.size() && s[j] == '$' && (j == i + 1 || !std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            const std::string_view tag = s.substr(i, j - i + 1);
            const std::size_t end = s.find(tag, j + 1);
            return end == std::string_view::npos ? s.size() : end + tag.size();
        }
    }
    return i;
}

} // namespace

bool HoldsOneStatement(std::string_view sql) {
    bool ended = false;
    for (std::size_t i = 0; i < sql.size();) {
        const std::size_t after = SkipQuoted(sql, i);
        const bool comment = after != i && (sql[i] == '-' || sql[i] == '/');
        if (after != i) {
            if (ended && !comment)
                return false;
            i = after;
            continue;
        }
        const char c = sql[i++];
        if (c == ';')
            ended = true;
        else if (ended && !std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace kv
