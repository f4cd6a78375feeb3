// Memory for a large block that is filled soon after it is made: in the system's large pages where
// it offers them, since a gigabyte filled a 4 KB page at a time spends more time in page faults
// than in the filling, and a block given back returns to the system at once.
#pragma once

#include <cstddef>

namespace kv {

class LargePageBlock {
public:
    // The size of a large page; a block of a whole number of them takes no small page.
    static constexpr std::size_t PageBytes = 2 * 1024 * 1024;

    LargePageBlock() = default;
    // At least bytes, not cleared; throws std::bad_alloc when the system has no room.
    explicit LargePageBlock(std::size_t bytes);
    LargePageBlock(LargePageBlock&& other) noexcept;
    LargePageBlock& operator=(LargePageBlock&& other) noexcept;
    LargePageBlock(const LargePageBlock&) = delete;
    LargePageBlock& operator=(const LargePageBlock&) = delete;
    ~LargePageBlock() { Release(); }

    std::byte* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void Release();

    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kv
