// The byte image of a table block header, independent of the host's byte order.
#include "datalayer/buffers/table_block_header.h"

#include <cstring>

namespace kv {

namespace {

// Writes each header number byte by byte, lowest byte first, and reads it back by shifts, so the
// image does not depend on the host. Encode and Decode use the same offsets and must change
// together. Decode checks nothing, so IsConsistent has to be asked before the sizes are used.
void Put16(TableBlockHeader::TBytes& b, int at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(TableBlockHeader::TBytes& b, int at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const TableBlockHeader::TBytes& b, int at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

int32_t Get32(const TableBlockHeader::TBytes& b, int at) {
    uint32_t v = 0;
    // The cast comes before the shift: a byte promoted to int and shifted by 24 could reach the
    // sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

constexpr int NameOffset = 20;

} // namespace

TableBlockHeader::TBytes TableBlockHeader::Encode() const {
    TBytes b{};
    Put16(b, 0, BlockSize);
    Put32(b, 4, RecSize);
    Put32(b, 8, Count);
    Put32(b, 12, AllocBytes);
    Put32(b, 16, Mode);
    std::memcpy(b.data() + NameOffset, Name.data(), NameBytes);
    return b;
}

TableBlockHeader TableBlockHeader::Decode(const TBytes& b) {
    TableBlockHeader h;
    h.BlockSize = Get16(b, 0);
    h.RecSize = Get32(b, 4);
    h.Count = Get32(b, 8);
    h.AllocBytes = Get32(b, 12);
    h.Mode = Get32(b, 16);
    std::memcpy(h.Name.data(), b.data() + NameOffset, NameBytes);
    return h;
}

bool TableBlockHeader::IsConsistent() const {
    if (RecSize < 1 || Count < 0 || AllocBytes < 0)
        return false;
    if (Mode < 1 || Mode > 3)
        return false;
    // Widened before multiplying: 70000 records of 70000 bytes make 4900000000, beyond 32 bits.
    return static_cast<int64_t>(Count) * RecSize <= AllocBytes;
}

std::string TableBlockHeader::NameText() const {
    // A name that fills all 11 bytes without a zero is taken whole.
    return std::string(Name.data(), ::strnlen(Name.data(), Name.size()));
}

} // namespace kv
