// A small fixed-capacity ring of (key, data) pairs that remembers the answers of look-ups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/general/kv_object.h"

namespace kv {

// Knows nothing of tables: the owner clears it whenever what it looked up in changes
// (TBufferCacheLink does that for a table buffer). Callers zero-fill the unused bytes of a key.
class TCache : public TObject {
public:
    static constexpr int32_t MaxKeySize = 256;

    // EKvFatalErr for a KeySize above 256 or a CacheCount other than 8, 16, ..., 4096.
    TCache(int32_t keySize, int32_t dataSize, int32_t cacheCount, std::string name);

    virtual bool KeysEqual(const void* keyA, const void* keyB) const;
    // Searches from the oldest entry, so of two equal keys the older answers. Data is left
    // untouched on a miss.
    virtual bool Lookup(const void* key, void* data);
    // The newest entry; when full it takes the oldest one's place. Does not look for an equal key.
    virtual void Add(const void* key, const void* data);
    virtual void Clear();

    int32_t KeySize() const { return keySize_; }
    int32_t DataSize() const { return dataSize_; }
    int32_t CacheCount() const { return cacheCount_; }
    int32_t Count() const { return count_; }
    int64_t Lookups() const { return lookups_; }
    const std::string& Name() const { return name_; }

private:
    uint8_t* Slot(int32_t s) { return entries_.data() + static_cast<size_t>(s) * entrySize_; }

    int32_t keySize_;
    int32_t dataSize_;
    int32_t entrySize_;
    int32_t count_ = 0;
    int32_t head_ = 0;
    int32_t cacheCount_;
    int32_t mask_;
    std::vector<uint8_t> entries_;
    std::string name_;
    int64_t lookups_ = 0;
};

} // namespace kv
