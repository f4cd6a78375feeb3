// The classes of a byte as SQLite's tokenizer reads an SQL text, looked up in one table: the
// guard and the key values' lift read every byte of every text the layer sends.
#pragma once

#include <array>
#include <cstdint>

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

} // namespace kv::sql_chars
