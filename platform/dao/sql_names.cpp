/*
 * Lists the distinct names in an SQL text, in lower case and in order of first appearance. One
 * pass moves i over the text, each branch consuming a token or a single character, so words inside
 * string literals and comments are not taken for names. No grammar is applied: keywords, columns
 * and aliases come out along with tables.
 */
#include "platform/dao/sql_names.h"

#include <algorithm>

namespace kv {

namespace {

bool NameStart(unsigned char c) {
    // Bytes from 0x80 up count as letters, so a UTF-8 name stays in one piece.
    return c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80;
}
bool NamePart(unsigned char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// SQLite matches names without regard to the case of ASCII letters.
std::string Lower(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c | 0x20);
        }
    }
    return name;
}

} // namespace

std::vector<std::string> NamesInSql(const std::string& sql) {
    std::vector<std::string> names;
    auto add = [&names](std::string name) {
        name = Lower(std::move(name));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    };
    // The text up to close, a doubled close standing for one; i is left after the close.
    auto quoted = [&sql](std::size_t& i, char close) {
        std::string text;
        for (++i; i < sql.size(); ++i) {
            if (sql[i] == close) {
                // "a""b" gives a"b, but a bracketed name ends at its first ].
                if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    text += close;
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            text += sql[i];
        }
        return text;
    };
    std::size_t i = 0;
    while (i < sql.size()) {
        const auto c = static_cast<unsigned char>(sql[i]);
        if (c == '\'') {
            // Called only to move i past the literal; the text is dropped.
            quoted(i, '\'');
        } else if (c == '"' || c == '`') {
            add(quoted(i, static_cast<char>(c)));
        } else if (c == '[') {
            add(quoted(i, ']'));
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = std::min(sql.find('\n', i), sql.size());
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c >= '0' && c <= '9') {
            // A number, with any letters of its exponent or hexadecimal digits.
            while (i < sql.size() && (NamePart(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) {
                // Stopping at the digits would turn 0x1F into a name, x1f.
                ++i;
            }
        } else if (NameStart(c)) {
            const std::size_t start = i;
            while (i < sql.size() && NamePart(static_cast<unsigned char>(sql[i]))) {
                ++i;
            }
            add(sql.substr(start, i - start));
        } else {
            // Only the colon of :id is skipped here, so id is then added as a name.
            ++i;
        }
    }
    return names;
}

} // namespace kv
