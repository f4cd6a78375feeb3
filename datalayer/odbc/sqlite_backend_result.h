// The rows of a select as the direct SQLite backend reads them whole: every value with its own
// type, numbers as numbers and texts in one block of characters, so that a large result costs no
// allocation a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_page_block.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

class TSQLiteResult {
public:
    TSQLiteResult() = default;
    TSQLiteResult(const TSQLiteResult&) = delete;
    TSQLiteResult& operator=(const TSQLiteResult&) = delete;
    ~TSQLiteResult() { Clear(); }

    // Forgets the rows. A large result's memory is kept for the thread's next large result
    // rather than given back: memory fresh from the system costs more to fill than the rows take
    // to read. The thread keeps one result's worth, the largest since, up to SpareKept bytes; the
    // rest goes back to the system, since a desktop program holds no gigabyte for a select to come.
    void Clear();
    static constexpr size_t SpareKept = 256 * 1024 * 1024;
    // Appends the statement's current row of columns values.
    void AppendRow(const SqliteStatement& statement, int columns);

    size_t RowCount() const { return storage_.rows.size(); }
    // The row's cells, one a column (valid until the next row is appended or Clear).
    SqliteRow Row(size_t row) const {
        return {storage_.rows[row].cells, storage_.rows[row].types, storage_.texts.Data()};
    }

    // Cells and their storage classes made once, each row that takes some writing over what
    // they held before; a row's cells and types lie at the same place in the two. The largest
    // blocks lie in large pages of their own (a result of a million rows fills a gigabyte of them
    // afresh), the smaller ones on the heap.
    struct CellBlock {
        explicit CellBlock(size_t cellCapacity);

        std::unique_ptr<std::byte[]> heapMemory;
        LargePageBlock pageMemory;
        SqliteCell* cells = nullptr;
        SqliteType* types = nullptr;
        size_t capacity = 0;
        size_t used = 0;
    };
    struct RowStart {
        const SqliteCell* cells;
        const SqliteType* types;
    };
    // The memory of a result, rows gone or not.
    struct Storage {
        // The cells in blocks that never move once made, so that a growing result copies none;
        // each block twice the last, up to a limit.
        std::vector<CellBlock> blocks;
        std::vector<RowStart> rows;
        SqliteTextBlock texts;

        size_t Bytes() const;
        // Empties every block, keeping their memory.
        void Empty();
        // Down to what a result of a few rows needs.
        void Shrink();
        // Down to at most bytes: the last blocks first, then the texts and row starts.
        void ShrinkTo(size_t bytes);
    };

private:
    // A block with room for cells more, the next one made when the last is full.
    CellBlock& BlockWithRoom(size_t cells);
    // Takes the thread's spare memory, the rows so far moved into it.
    void TakeSpare();

    Storage storage_;
    // The blocks that hold this result's cells; those after them are empty, kept from before.
    size_t blocksInUse_ = 0;
};

} // namespace kv
