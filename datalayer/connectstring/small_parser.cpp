/*
 * Finds the database file named by a connect string, using a small tokenizer that works on a
 * position held by the caller. dbqFromConnectString first tests for a leading driver entry, then
 * lets SQLiteConnectTarget claim the string, and only after that searches the entries for DBQ.
 * Matching and skipping work on a copy of the position and store it back on success, so a failed
 * attempt can be followed by another from the same place.
 */
#include "datalayer/connectstring/small_parser.h"

#include "datalayer/odbc/sqlite_connect_target.h"

namespace kv {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSkipped(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\x06';
}

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The value of the first entry named key, or nothing.
bool FindEntry(std::string_view text, std::string_view key, std::string& value) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t save = pos;
        if (TSmallParser::MatchSequence(text, pos, {key, "="})) {
            // The value is taken raw from just after the equals sign, so its blanks and letter
            // case survive.
            value = TSmallParser::ReadUntil(text, pos, ";");
            return true;
        }
        pos = save;
        // Keys are tried only at the start of an entry, so a "dbq" inside a value is not taken for
        // a key. Braces are not treated specially: a semicolon within them ends the entry too.
        if (!TSmallParser::SkipTo(text, pos, {";"}))
            return false;
    }
    return false;
}

} // namespace

std::string TSmallParser::NextToken(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsSkipped(text[pos]))
        ++pos;
    if (pos >= text.size())
        return {};
    size_t start = pos;
    // Only letters join into a word; a key containing a digit or an underscore would come out as
    // several tokens.
    if (IsAsciiLetter(text[pos])) {
        while (pos < text.size() && IsAsciiLetter(text[pos]))
            ++pos;
    } else {
        ++pos;
    }
    return std::string(text.substr(start, pos - start));
}

bool TSmallParser::MatchSequence(std::string_view text, size_t& pos,
                                 std::initializer_list<std::string_view> words) {
    size_t p = pos;
    for (std::string_view word : words) {
        if (!SameAscii(NextToken(text, p), word))
            return false;
    }
    pos = p;
    return true;
}

bool TSmallParser::SkipTo(std::string_view text, size_t& pos, std::initializer_list<std::string_view> words) {
    size_t p = pos;
    for (;;) {
        std::string token = NextToken(text, p);
        if (token.empty())
            return false;
        for (std::string_view word : words) {
            if (SameAscii(token, word)) {
                pos = p;
                return true;
            }
        }
    }
}

std::string TSmallParser::ReadUntil(std::string_view text, size_t pos, std::string_view stops) {
    if (pos >= text.size())
        return {};
    size_t end = text.find_first_of(stops, pos);
    return std::string(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
}

std::string dbqFromConnectString(std::string_view connectString) {
    size_t pos = 0;
    if (!TSmallParser::MatchSequence(connectString, pos, {"driver", "="}))
        return TSmallParser::ReadUntil(connectString, 0, ";");
    if (auto target = SQLiteConnectTarget(connectString))
        return target->Error.empty() ? target->File.string() : std::string();
    // Reached when SQLiteConnectTarget returns nothing; a driver string without DBQ then gives "".
    std::string dbq;
    return FindEntry(connectString, "dbq", dbq) ? dbq : std::string();
}

} // namespace kv
