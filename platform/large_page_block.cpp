// A block of its own mapping, aligned to a large page and offered to the system for large pages.
#include "platform/large_page_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace kv {

namespace {

std::size_t RoundedUp(std::size_t bytes, std::size_t to) {
    return (bytes + to - 1) / to * to;
}

} // namespace

LargePageBlock::LargePageBlock(std::size_t bytes) : size_(RoundedUp(bytes, PageBytes)) {
    // A large page wants its border: one page more is mapped, and the block starts at its first
    // border inside the mapping; what lies before and after the block is given back.
    const std::size_t mapped = size_ + PageBytes;
    void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        size_ = 0;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t border = RoundedUp(start, PageBytes);
    if (border > start)
        munmap(mapping, border - start);
    if (const std::size_t after = start + mapped - (border + size_); after > 0)
        munmap(reinterpret_cast<void*>(border + size_), after);
    data_ = reinterpret_cast<std::byte*>(border);
    // Where the system has no large pages for it, the block is made of small ones, as any other.
    madvise(data_, size_, MADV_HUGEPAGE);
}

LargePageBlock::LargePageBlock(LargePageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargePageBlock& LargePageBlock::operator=(LargePageBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void LargePageBlock::Release() {
    if (data_ != nullptr)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace kv
