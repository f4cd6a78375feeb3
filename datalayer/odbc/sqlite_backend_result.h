// The rows of a select as the direct SQLite backend reads them whole: every value with its own
// type, numbers as numbers and texts in one block of characters, so that a large result costs no
// allocation a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/sqlite_statement.h"

namespace kv {

class TSQLiteResult {
public:
    // Forgets the rows; a large result gives its memory back at once.
    void Clear();
    // Appends the statement's current row of columns values.
    void AppendRow(const SqliteStatement& statement, int columns);

    size_t RowCount() const { return rows_.size(); }
    // The row's cells, one a column.
    const SqliteCell* Row(size_t row) const { return rows_[row]; }
    // The cell as the statement gave it: its number, or its text (valid until Clear).
    SqliteColumnValue Value(const SqliteCell& cell) const {
        SqliteColumnValue value;
        value.type = cell.type;
        if (cell.type == SqliteType::Text || cell.type == SqliteType::Blob)
            value.text = std::string_view(texts_).substr(cell.textOffset, cell.textLength);
        else if (cell.type == SqliteType::Integer)
            value.integer = cell.integer;
        else if (cell.type == SqliteType::Float)
            value.real = cell.real;
        return value;
    }

private:
    // The cells in blocks that never move once made, so that a growing result copies none;
    // each block twice the last, up to a limit.
    std::vector<std::vector<SqliteCell>> blocks_;
    std::vector<const SqliteCell*> rows_;
    std::string texts_;
};

} // namespace kv
