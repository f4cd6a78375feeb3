// The rows of a select, read at execute.
#include "datalayer/odbc/sqlite_backend_result.h"

namespace kv {

namespace {

// Above this many cells, a result's memory is freed when it is forgotten rather than kept for the
// next execute: a statement of a loaded buffer must not hold a table's worth of cells.
constexpr size_t CellsKept = 4096;

} // namespace

void TSQLiteResult::Clear() {
    if (cells_.capacity() > CellsKept) {
        cells_ = {};
        texts_ = {};
    } else {
        cells_.clear();
        texts_.clear();
    }
    columns_ = 0;
}

void TSQLiteResult::AppendRow(const SqliteStatement& statement, int columns) {
    columns_ = columns;
    const size_t first = cells_.size();
    cells_.resize(first + static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const SqliteColumnValue value = statement.ColumnValue(i);
        TSQLiteCell& cell = cells_[first + static_cast<size_t>(i)];
        cell.type = value.type;
        switch (value.type) {
        case SqliteType::Null:
            break;
        case SqliteType::Integer:
            cell.integer = value.integer;
            break;
        case SqliteType::Float:
            cell.real = value.real;
            break;
        case SqliteType::Text:
        case SqliteType::Blob:
            cell.textOffset = texts_.size();
            cell.textLength = static_cast<std::uint32_t>(value.text.size());
            texts_.append(value.text);
            break;
        }
    }
}

std::string_view TSQLiteResult::Text(const TSQLiteCell& cell) const {
    switch (cell.type) {
    case SqliteType::Integer:
        numberText_ = std::to_string(cell.integer);
        return numberText_;
    case SqliteType::Float:
        numberText_ = SqliteRealText(cell.real);
        return numberText_;
    case SqliteType::Text:
    case SqliteType::Blob:
        return std::string_view(texts_).substr(cell.textOffset, cell.textLength);
    case SqliteType::Null:
        break;
    }
    return {};
}

} // namespace kv
