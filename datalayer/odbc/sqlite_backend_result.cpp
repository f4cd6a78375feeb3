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
    for (int i = 0; i < columns; ++i) {
        TSQLiteCell& cell = cells_.emplace_back();
        cell.type = statement.ColumnType(i);
        switch (cell.type) {
        case SqliteType::Null:
            break;
        case SqliteType::Integer:
            cell.integer = statement.ColumnInt64(i);
            break;
        case SqliteType::Float:
            cell.real = statement.ColumnDouble(i);
            break;
        case SqliteType::Text:
        case SqliteType::Blob: {
            const std::string_view text = statement.ColumnText(i);
            cell.textOffset = texts_.size();
            cell.textLength = static_cast<std::uint32_t>(text.size());
            texts_.append(text);
            break;
        }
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
