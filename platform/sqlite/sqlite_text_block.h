// The texts and blobs of rows read into memory, each after its length, in one block that grows as
// they are appended; emptied, it keeps its memory for the next rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/few_bytes_copy.h"

namespace kv {

// The length in front of every text in a block of texts.
using SqliteTextLength = std::uint32_t; // SQLite holds no text or blob over 2 GB

class SqliteTextBlock {
public:
    SqliteTextBlock() = default;
    SqliteTextBlock(SqliteTextBlock&& other) noexcept;
    SqliteTextBlock& operator=(SqliteTextBlock&& other) noexcept;

    // Appends length bytes after their length; answers where the bytes lie in Data(). A row is
    // read into memory a text at a time, so this is one check and two copies.
    std::size_t Append(const char* bytes, SqliteTextLength length) {
        const std::size_t needed = sizeof length + length;
        if (capacity_ - size_ < needed)
            Grow(needed);
        char* at = bytes_.get() + size_;
        std::memcpy(at, &length, sizeof length);
        CopyFewBytes(at + sizeof length, bytes, length);
        const std::size_t offset = size_ + sizeof length;
        size_ += needed;
        return offset;
    }

    // Valid while nothing is appended.
    const char* Data() const { return bytes_.get(); }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    // Forgets the texts, keeping the memory.
    void Empty() { size_ = 0; }
    // Gives the memory back.
    void Release();
    // other's texts in place of these, at the same offsets.
    void Assign(const SqliteTextBlock& other);

private:
    void Grow(std::size_t needed);

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace kv
