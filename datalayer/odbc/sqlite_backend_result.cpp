// The rows of a select, read at execute.
#include "datalayer/odbc/sqlite_backend_result.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Above this many bytes a result's memory is not what a result of a few rows needs: the first
// block stays with its statement (a look-up by key reads one row after another), the rest goes
// to the thread's spare, so that a statement of a loaded buffer holds no table's worth of it.
constexpr size_t TextsKept = 64 * 1024;
// Memory given up beyond this is handed back to the system at once.
constexpr size_t TrimmedAfter = 32 * 1024 * 1024;
// The cells of the first block and of the largest, whose cells and types fill whole large pages.
constexpr size_t FirstBlockCells = 256;
constexpr size_t LargestBlockCells = 2 * 1024 * 1024;
constexpr size_t CellBytes = sizeof(SqliteCell) + sizeof(SqliteType);
static_assert(LargestBlockCells * CellBytes % LargePageBlock::PageBytes == 0);

// The thread's spare memory; a result that outlives it at the thread's end frees its own.
struct TSpare {
    TSQLiteResult::Storage storage;
    bool gone = false;
    ~TSpare() { gone = true; }
};
thread_local TSpare threadSpare;

bool IsLarge(const TSQLiteResult::Storage& storage) {
    const bool largeFirstBlock = !storage.blocks.empty() && storage.blocks.front().capacity > FirstBlockCells;
    return storage.blocks.size() > 1 || largeFirstBlock || storage.rows.capacity() > FirstBlockCells ||
           storage.texts.Capacity() > TextsKept;
}

} // namespace

TSQLiteResult::CellBlock::CellBlock(size_t cellCapacity) : capacity(cellCapacity) {
    std::byte* memory = nullptr;
    // Not cleared: a row's cells are written as it is read.
    if (capacity == LargestBlockCells) {
        pageMemory = LargePageBlock(capacity * CellBytes);
        memory = pageMemory.Data();
    } else {
        heapMemory = std::make_unique_for_overwrite<std::byte[]>(capacity * CellBytes);
        memory = heapMemory.get();
    }
    cells = reinterpret_cast<SqliteCell*>(memory);
    types = reinterpret_cast<SqliteType*>(memory + capacity * sizeof(SqliteCell));
}

size_t TSQLiteResult::Storage::Bytes() const {
    size_t bytes = rows.capacity() * sizeof(RowStart) + texts.Capacity();
    for (const CellBlock& block : blocks)
        bytes += block.capacity * CellBytes;
    return bytes;
}

void TSQLiteResult::Storage::Empty() {
    for (CellBlock& block : blocks)
        block.used = 0;
    rows.clear();
    texts.Empty();
}

void TSQLiteResult::Storage::Shrink() {
    Empty();
    if (blocks.size() > 1)
        blocks.erase(blocks.begin() + 1, blocks.end());
    if (!blocks.empty() && blocks.front().capacity > FirstBlockCells)
        blocks.clear();
    if (rows.capacity() > FirstBlockCells)
        rows = std::vector<RowStart>();
    if (texts.Capacity() > TextsKept)
        texts.Release();
}

void TSQLiteResult::Storage::ShrinkTo(size_t bytes) {
    while (blocks.size() > 1 && Bytes() > bytes)
        blocks.pop_back();
    if (Bytes() > bytes)
        texts.Release();
    if (Bytes() > bytes)
        rows = std::vector<RowStart>();
    if (Bytes() > bytes)
        blocks.clear();
}

void TSQLiteResult::Clear() {
    const bool large = IsLarge(storage_);
    storage_.Empty();
    blocksInUse_ = 0;
    if (!large)
        return;
    const auto held = [this] { return storage_.Bytes() + (threadSpare.gone ? 0 : threadSpare.storage.Bytes()); };
    const size_t before = held();
    if (!threadSpare.gone && storage_.Bytes() > threadSpare.storage.Bytes()) {
        std::swap(storage_, threadSpare.storage);
        threadSpare.storage.ShrinkTo(SpareKept);
    }
    storage_.Shrink();
    // The blocks go back to the heap, which by itself gives the system only the pages at its top:
    // the pages no block holds now go back too.
    if (before - held() > TrimmedAfter)
        malloc_trim(0);
}

void TSQLiteResult::TakeSpare() {
    Storage taken = std::exchange(threadSpare.storage, {});
    taken.rows.assign(storage_.rows.begin(), storage_.rows.end());
    taken.texts.Assign(storage_.texts);
    // The block keeps its memory as it moves, so the rows' cells stay where they are.
    taken.blocks.insert(taken.blocks.begin(), std::move(storage_.blocks.front()));
    storage_ = std::move(taken);
}

TSQLiteResult::CellBlock& TSQLiteResult::BlockWithRoom(size_t cells) {
    while (blocksInUse_ == 0 ||
           storage_.blocks[blocksInUse_ - 1].capacity - storage_.blocks[blocksInUse_ - 1].used < cells) {
        if (blocksInUse_ == storage_.blocks.size()) {
            if (blocksInUse_ == 1 && !threadSpare.gone && threadSpare.storage.Bytes() > storage_.Bytes()) {
                TakeSpare();
                continue;
            }
            const size_t previous = blocksInUse_ == 0 ? FirstBlockCells / 2 : storage_.blocks.back().capacity;
            storage_.blocks.emplace_back(std::max(std::min(previous * 2, LargestBlockCells), cells));
        }
        ++blocksInUse_;
    }
    return storage_.blocks[blocksInUse_ - 1];
}

void TSQLiteResult::AppendRow(const SqliteStatement& statement, int columns) {
    CellBlock& block = BlockWithRoom(static_cast<size_t>(columns));
    SqliteCell* cells = block.cells + block.used;
    SqliteType* types = block.types + block.used;
    block.used += static_cast<size_t>(columns);
    // Read first: a row whose texts find no memory is no row of the result.
    statement.ReadCells(columns, cells, types, storage_.texts);
    storage_.rows.push_back({cells, types});
}

} // namespace kv
