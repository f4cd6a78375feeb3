// The look-up cache ring: linear search by raw bytes, all memory taken at creation.
#include "datalayer/buffers/record_cache.h"

#include <cstring>

#include "datalayer/general/kv_exceptions.h"

namespace kv {

// Remembers (key, data) pairs in one block of equal slots used as a ring. The oldest entry sits at
// head_, the count_ entries follow it, and mask_ wraps slot numbers, which is why the constructor
// insists on a power of two. Lookup walks from oldest to newest, Add fills the slot behind the
// newest or reuses the oldest, and Clear only resets the two positions.
TCache::TCache(int32_t keySize, int32_t dataSize, int32_t cacheCount, std::string name)
    : keySize_(keySize), dataSize_(dataSize), entrySize_(0), cacheCount_(cacheCount), mask_(cacheCount - 1),
      name_(std::move(name)) {
    if (keySize > MaxKeySize)
        throw EKvFatalErr("TCache.create understøtter ikke KeySize > " + std::to_string(MaxKeySize));
    if (keySize < 1 || dataSize < 0)
        throw EKvFatalErr("TCache.create kræver KeySize >= 1 og DataSize >= 0");
    if (cacheCount < 8 || cacheCount > 4096 || (cacheCount & (cacheCount - 1)) != 0)
        throw EKvFatalErr("TCache.create kræver at CacheCount er en 2'er potens i intervallet [8..4096]");
    entrySize_ = keySize + dataSize;
    entries_.assign(static_cast<size_t>(cacheCount) * entrySize_, 0);
}

bool TCache::KeysEqual(const void* keyA, const void* keyB) const {
    return std::memcmp(keyA, keyB, static_cast<size_t>(keySize_)) == 0;
}

bool TCache::Lookup(const void* key, void* data) {
    ++lookups_;
    int32_t s = head_;
    for (int32_t i = 0; i < count_; ++i) {
        const uint8_t* slot = Slot(s);
        if (KeysEqual(key, slot)) {
            if (dataSize_ > 0)
                std::memcpy(data, slot + keySize_, static_cast<size_t>(dataSize_));
            return true;
        }
        // With 8 slots, 7 + 1 = 8 masked by 7 is slot 0.
        s = (s + 1) & mask_;
    }
    return false;
}

void TCache::Add(const void* key, const void* data) {
    // Moving head_ on frees the oldest slot: from head 0 with 8 entries, the new one goes to (1 +
    // 8 - 1) & 7 = 0.
    if (count_ == cacheCount_)
        head_ = (head_ + 1) & mask_;
    else
        ++count_;
    uint8_t* slot = Slot((head_ + count_ - 1) & mask_);
    std::memcpy(slot, key, static_cast<size_t>(keySize_));
    if (dataSize_ > 0)
        std::memcpy(slot + keySize_, data, static_cast<size_t>(dataSize_));
}

void TCache::Clear() {
    // The old bytes stay, but with a count of zero no search reaches them.
    count_ = 0;
    head_ = 0;
}

} // namespace kv
