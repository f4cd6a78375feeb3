// What the guard and the key values' lift read an SQL text by, as the DBMS's tokenizer reads it:
// the classes of a byte, looked up in one table (both read every byte of every text the layer
// sends), and where a quoted text ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv::sql_chars {

enum : std::uint8_t { Space = 1, Digit = 2, IdChar = 4 };

inline constexpr std::array<std::uint8_t, 256> Classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '\v'})
        classes[static_cast<unsigned char>(c)] = Space;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = Digit | IdChar;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = classes[c - 'a' + 'A'] = IdChar;
    classes['_'] = classes['$'] = IdChar;
    for (int c = 0x80; c < 0x100; ++c)
        classes[c] = IdChar; // a byte of a UTF-8 character is part of a name
    return classes;
}();

inline bool IsSpace(char c) {
    return (Classes[static_cast<unsigned char>(c)] & Space) != 0;
}
inline bool IsDigit(char c) {
    return (Classes[static_cast<unsigned char>(c)] & Digit) != 0;
}
// A character of a name: an ASCII letter or digit, '_', '$', or a byte of 0x80 and above.
inline bool IsIdChar(char c) {
    return (Classes[static_cast<unsigned char>(c)] & IdChar) != 0;
}

// The position after the text quoted by q that opens at open, a doubled q staying inside; npos
// when it is not closed.
inline std::size_t AfterQuoted(std::string_view s, std::size_t open, char q) {
    for (std::size_t j = open + 1; j < s.size(); ++j) {
        if (s[j] != q)
            continue;
        if (j + 1 < s.size() && s[j + 1] == q) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return std::string_view::npos;
}

} // namespace kv::sql_chars
