// Pages offered to the system, by madvise.
#include "platform/pages_offered.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kv {

TPageRange WholePagesWithin(const void* data, std::size_t bytes, std::size_t pageSize) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = end / pageSize * pageSize;
    if (last <= first)
        return {};
    return {first, last - first};
}

void OfferPagesToSystem(const void* data, std::size_t bytes) {
    static const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const TPageRange pages = WholePagesWithin(data, bytes, pageSize);
    if (pages.bytes == 0)
        return;
    // A kernel without MADV_FREE refuses it, and the memory simply stays.
    madvise(reinterpret_cast<void*>(pages.start), pages.bytes, MADV_FREE);
}

} // namespace kv
