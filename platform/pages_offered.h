// Memory kept for reuse that the system may take back whenever it runs short (MADV_FREE): until it
// does, the next writes find the pages where they were, without a fault or their zero-filling;
// once it has, the pages read as zero bytes again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

struct TPageRange {
    std::uintptr_t start = 0;
    std::size_t bytes = 0;
};

// The whole pages of pageSize bytes inside [data, data + bytes).
TPageRange WholePagesWithin(const void* data, std::size_t bytes, std::size_t pageSize);

// Offers the whole pages of [data, data + bytes) to the system; the bytes around them keep what
// they hold. Where the system cannot take memory so, nothing happens.
void OfferPagesToSystem(const void* data, std::size_t bytes);

} // namespace kv
