// Rewriting ODBC escape clauses.
#include "datalayer/odbc/odbc_escapes.h"

#include <cctype>

namespace kv {

namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The escape keyword after '{' at pos (d, t, ts, fn, oj, escape, any case), and where its body
// starts; npos when the brace opens no escape.
size_t EscapeBody(std::string_view sql, size_t pos) {
    size_t i = pos + 1;
    while (i < sql.size() && sql[i] == ' ')
        ++i;
    const size_t start = i;
    while (i < sql.size() && IsWordChar(sql[i]))
        ++i;
    std::string keyword;
    for (size_t k = start; k < i; ++k)
        keyword += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[k])));
    if (keyword == "d" || keyword == "t" || keyword == "ts" || keyword == "fn" || keyword == "oj") {
        while (i < sql.size() && sql[i] == ' ')
            ++i;
        return i;
    }
    if (keyword == "escape")
        return start; // the keyword stays: "escape 'c'"
    return std::string_view::npos;
}

} // namespace

std::string WithoutODBCEscapes(std::string_view sql) {
    if (sql.find('{') == std::string_view::npos)
        return std::string(sql);
    std::string out;
    out.reserve(sql.size());
    int open = 0; // escapes begun and not yet closed
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == close) {
                    if (close != ']' && end + 1 < sql.size() && sql[end + 1] == close) {
                        end += 2; // a doubled quote stands for one
                        continue;
                    }
                    break;
                }
                ++end;
            }
            const size_t stop = end < sql.size() ? end + 1 : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '{') {
            const size_t body = EscapeBody(sql, i);
            if (body == std::string_view::npos) {
                out += c;
                continue;
            }
            ++open;
            i = body - 1;
        } else if (c == '}' && open > 0) {
            --open;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace kv
