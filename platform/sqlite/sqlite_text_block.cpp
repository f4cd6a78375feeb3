// A growing block of texts.
#include "platform/sqlite/sqlite_text_block.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

constexpr std::size_t FirstCapacity = 256;

} // namespace

SqliteTextBlock::SqliteTextBlock(SqliteTextBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SqliteTextBlock& SqliteTextBlock::operator=(SqliteTextBlock&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

void SqliteTextBlock::Release() {
    bytes_.reset();
    size_ = 0;
    capacity_ = 0;
}

void SqliteTextBlock::Assign(const SqliteTextBlock& other) {
    size_ = 0;
    if (capacity_ < other.size_)
        Grow(other.size_);
    if (other.size_ > 0)
        std::memcpy(bytes_.get(), other.bytes_.get(), other.size_);
    size_ = other.size_;
}

void SqliteTextBlock::Grow(std::size_t needed) {
    // Twice the last, so that a large result copies its texts a few times only.
    const std::size_t capacity = std::max({FirstCapacity, capacity_ * 2, size_ + needed});
    // Not cleared: every byte up to the size is written as it is appended.
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0)
        std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

} // namespace kv
