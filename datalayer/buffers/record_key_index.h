// An index of a buffer's records by their key, beside the records: the answer of a keyed look-up
// without scanning, the same record the scan in stored order gives.
//
// Records with equal keys (by TRecordKey's rule) hash alike; each hash bucket chains its record
// numbers in ascending order, so the first record of a chain whose key matches is the first in
// stored order. The index is built on the first look-up after it was invalidated, follows
// appends and replaced records, and is invalidated by anything that moves records. A record
// written through a pointer (Data, GetRecPtr) is not seen: write it back through the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/buffers/record_key.h"
#include "datalayer/catalogue/catalogue.h"

namespace kv {

class TRecordKeyIndex {
public:
    explicit TRecordKeyIndex(const TTableLayout& layout);

    void Invalidate() { valid_ = false; }
    bool Valid() const { return valid_; }

    // The number (1-based) of the first of count records at data whose key matches rec's; 0 when
    // none does.
    int32_t Find(const uint8_t* data, int32_t count, int32_t recSize, const void* rec);
    // Record index was appended (index = the new count).
    void Appended(const uint8_t* data, int32_t index, int32_t recSize);
    // Record index was overwritten; oldRec is what it held before.
    void Replaced(const void* oldRec, const uint8_t* data, int32_t index, int32_t recSize);

    // Bytes the index holds, for the memory benchmark.
    size_t Bytes() const;

private:
    uint64_t Hash(const void* rec) const;
    size_t Bucket(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
    void Build(const uint8_t* data, int32_t count, int32_t recSize);
    // Chains record index (= count_ + 1, with room in next_) at the end of its bucket.
    void Append(const uint8_t* data, int32_t index, int32_t recSize);
    void Link(size_t bucket, int32_t index);
    void Unlink(size_t bucket, int32_t index);

    TRecordKey key_;
    std::vector<const TColumnDesc*> columns_;
    bool valid_ = false;
    int32_t count_ = 0;
    int shift_ = 64;
    // Per bucket the first and last record number of its chain (0: empty); per record the next.
    std::vector<int32_t> heads_;
    std::vector<int32_t> tails_;
    std::vector<int32_t> next_;
};

} // namespace kv
