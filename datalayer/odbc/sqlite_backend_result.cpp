// The rows of a select, read at execute.
#include "datalayer/odbc/sqlite_backend_result.h"

#include <algorithm>

namespace kv {

namespace {

// Above this many bytes, a result's texts are freed when it is forgotten rather than kept for
// the next execute: a statement of a loaded buffer must not hold a table's worth of them.
constexpr size_t TextsKept = 64 * 1024;
// The cells of the first block and of the largest.
constexpr size_t FirstBlockCells = 256;
constexpr size_t LargestBlockCells = 64 * 1024;

} // namespace

void TSQLiteResult::Clear() {
    // The first block stays for the next execute (a look-up by key reads one row after another).
    if (blocks_.size() > 1)
        blocks_.resize(1);
    if (!blocks_.empty())
        blocks_.front().clear();
    rows_.clear();
    if (rows_.capacity() > FirstBlockCells)
        rows_ = {};
    if (texts_.capacity() > TextsKept)
        texts_ = {};
    else
        texts_.clear();
}

void TSQLiteResult::AppendRow(const SqliteStatement& statement, int columns) {
    const size_t count = static_cast<size_t>(columns);
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < count) {
        const size_t previous = blocks_.empty() ? FirstBlockCells / 2 : blocks_.back().capacity();
        const size_t cells = std::max(std::min(previous * 2, LargestBlockCells), count);
        if (blocks_.size() == 1 && blocks_.front().empty()) {
            blocks_.front().reserve(cells);
        } else {
            blocks_.emplace_back().reserve(cells);
        }
    }
    std::vector<SqliteCell>& block = blocks_.back();
    const size_t first = block.size();
    block.resize(first + count);
    SqliteCell* row = block.data() + first;
    rows_.push_back(row);
    statement.ReadCells(columns, row, texts_);
}

} // namespace kv
