// Whether text is all ASCII, and so the same bytes in UTF-8 and in Windows-1252: a word at a time,
// without a call, for the few bytes of a row's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kv {

namespace ascii_text_detail {

// Up to 2 × sizeof(Word) bytes as two words that may overlap, read within the text.
template <class Word> inline Word TwoWords(const char* text, std::size_t count) {
    Word first;
    Word last;
    std::memcpy(&first, text, sizeof first);
    std::memcpy(&last, text + count - sizeof last, sizeof last);
    return first | last;
}

} // namespace ascii_text_detail

inline bool IsAscii(std::string_view text) {
    using namespace ascii_text_detail;
    const char* bytes = text.data();
    const std::size_t count = text.size();
    if (count >= 8) {
        std::uint64_t all = TwoWords<std::uint64_t>(bytes, count);
        for (std::size_t at = 8; at + 8 < count; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            all |= word;
        }
        return (all & 0x8080808080808080u) == 0;
    }
    if (count >= 4)
        return (TwoWords<std::uint32_t>(bytes, count) & 0x80808080u) == 0;
    if (count >= 2)
        return (TwoWords<std::uint16_t>(bytes, count) & 0x8080u) == 0;
    return count == 0 || static_cast<unsigned char>(bytes[0]) < 0x80;
}

} // namespace kv
