// Sorting a table's records in memory with a caller's comparison.
#pragma once

#include <functional>

#include "datalayer/buffers/ram_table.h"

namespace kv {

// Called with the addresses of two records; negative, zero or positive.
using TRecordCompare = std::function<int(const void* recA, const void* recB)>;

// A bubble sort: stable, since only a positive comparison swaps, and free of work for records
// already in order (n-1 comparisons). Memory only: no database write, mark, stamp or
// notification, and remembered record positions are stale afterwards. An exception of compare
// passes on with the swaps made so far kept.
void BubbleSortBuffer(TRAMTable& buffer, const TRecordCompare& compare);

} // namespace kv
