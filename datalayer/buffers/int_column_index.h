// An index of a buffer's records by the value of one 32-bit integer column: the records holding a
// value without scanning, in the order a scan in stored order meets them.
//
// The index is built on the first look-up after it was invalidated and is invalidated by every
// write to the records. A record written through a pointer (Data, GetRecPtr) is not seen: write
// it back through the buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class TIntColumnIndex {
public:
    explicit TIntColumnIndex(int32_t offset) : offset_(offset) {}

    int32_t Offset() const { return offset_; }
    void Invalidate() { valid_ = false; }

    // The numbers (1-based, ascending) of the records among count records at data whose column
    // holds value.
    std::span<const int32_t> Positions(const uint8_t* data, int32_t count, int32_t recSize, int32_t value);

private:
    void Build(const uint8_t* data, int32_t count, int32_t recSize);

    // A value's record numbers: numbers_[first] on, count of them.
    struct Range {
        int32_t value;
        int32_t first;
        int32_t count;
    };

    int32_t offset_;
    bool valid_ = false;
    int32_t count_ = 0;
    // By value, searched by halves: a look-up reads a few neighbouring entries, not a scattered
    // node, which counts once a farm's records outgrow the processor's caches.
    std::vector<Range> ranges_;
    std::vector<int32_t> numbers_;
};

} // namespace kv
