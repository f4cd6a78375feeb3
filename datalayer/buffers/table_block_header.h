// The 32-byte little-endian header in front of each table block of a binary table file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct TableBlockHeader {
    static constexpr int32_t Size = 32;
    static constexpr int32_t NameBytes = 11; // 10 characters and a zero
    using TBytes = std::array<uint8_t, Size>;

    uint16_t BlockSize = 0;
    int32_t RecSize = 0;
    int32_t Count = 0;
    int32_t AllocBytes = 0; // record bytes that follow the header
    int32_t Mode = 0;
    std::array<char, NameBytes> Name{}; // Windows-1252

    // Offsets 0, 4, 8, 12, 16 and 20; the bytes at 2, 3 and 31 are zero.
    TBytes Encode() const;
    // The reserved bytes are not looked at.
    static TableBlockHeader Decode(const TBytes& bytes);

    // What a reader must know before it trusts the sizes: a positive record size, counts that are
    // not negative, Count records that fit in AllocBytes and a mode the suite writes (1, 2 or 3).
    bool IsConsistent() const;
    // The table's name, up to its zero.
    std::string NameText() const;
};

} // namespace kv
