// Finding a second statement in an SQL text.
#include "datalayer/odbc/single_statement.h"

#include <cctype>
#include <string>
#include <vector>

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

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string UpperWord(std::string_view s, std::size_t i, std::size_t& end) {
    end = i;
    std::string word;
    while (end < s.size() && IsWordChar(s[end]))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(s[end++])));
    return word;
}

// CREATE [TEMP|TEMPORARY] TRIGGER: its body between BEGIN and END holds statements of its own.
bool IsCreateTrigger(std::string_view sql) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < sql.size() && words.size() < 3;) {
        if (IsWordChar(sql[i])) {
            std::size_t end = i;
            words.push_back(UpperWord(sql, i, end));
            i = end;
        } else if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else {
            break;
        }
    }
    if (words.size() < 2 || words[0] != "CREATE")
        return false;
    const std::size_t next = words[1] == "TEMP" || words[1] == "TEMPORARY" ? 2 : 1;
    return next < words.size() && words[next] == "TRIGGER";
}

} // namespace

bool HoldsOneStatement(std::string_view sql) {
    const bool trigger = IsCreateTrigger(sql);
    int depth = 0; // BEGIN and CASE open a block of a trigger's body, END closes it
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
        if (IsWordChar(sql[i])) {
            if (ended)
                return false;
            std::size_t end = i;
            const std::string word = UpperWord(sql, i, end);
            if (trigger && (word == "BEGIN" || word == "CASE"))
                ++depth;
            else if (trigger && word == "END" && depth > 0)
                --depth;
            i = end;
            continue;
        }
        const char c = sql[i++];
        if (c == ';' && depth == 0)
            ended = true;
        else if (ended && !std::isspace(static_cast<unsigned char>(c)) && c != ';')
            return false;
    }
    return true;
}

} // namespace kv
