// A small scanner of connect strings: tokens are runs of ASCII letters or single characters.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

class TSmallParser {
public:
    // Skips blanks, CR, LF and the control character 6; a run of ASCII letters or one other
    // character; empty at the end of the text.
    static std::string NextToken(std::string_view text, size_t& pos);
    // Reads one token per word, letter case ignored; moves past them only when all match.
    static bool MatchSequence(std::string_view text, size_t& pos,
                              std::initializer_list<std::string_view> words);
    // Reads tokens until one equals any of the words and moves past it; false and the position
    // unchanged at the end of the text.
    static bool SkipTo(std::string_view text, size_t& pos, std::initializer_list<std::string_view> words);
    // The characters from pos up to the end or the first character in stops.
    static std::string ReadUntil(std::string_view text, size_t pos, std::string_view stops);
};

// The database file a connect string names: the DBQ entry of a string that begins with a driver
// entry; for the SQLite3 driver its Database entry, a "file:" URI decoded; "" when it has none
// (a server). A string without a driver entry gives its first entry.
std::string dbqFromConnectString(std::string_view connectString);

} // namespace kv
