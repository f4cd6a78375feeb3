// The in-memory bubble sort of table records.
#include "datalayer/buffers/buffer_sort.h"

#include <cstring>
#include <vector>

namespace kv {

// Sorts the records in place by swapping neighbours through one work record, until a whole pass
// makes no swap.
void BubbleSortBuffer(TRAMTable& buffer, const TRecordCompare& compare) {
    const int32_t n = buffer.RecCount();
    if (n < 2)
        return;
    const auto size = static_cast<size_t>(buffer.GetRecSize());
    std::vector<uint8_t> work(size);
    auto* data = static_cast<uint8_t*>(buffer.Data());
    bool swapped = true;
    // Records 3, 1, 2 become 1, 2, 3 in the first pass, and the second finds nothing to swap and
    // ends the loop. A comparison that contradicts itself could keep it running.
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            uint8_t* a = data + static_cast<size_t>(i) * size;
            uint8_t* b = a + size;
            if (compare(a, b) > 0) {
                std::memcpy(work.data(), a, size);
                std::memcpy(a, b, size);
                std::memcpy(b, work.data(), size);
                swapped = true;
            }
        }
    }
}

} // namespace kv
