// The rows of a select as the direct SQLite backend reads them at execute: every value with its
// own type, numbers as numbers and texts in one block of characters, so that a large result costs
// no allocation a value. A number's text is written out only when it is asked for, as SQLite
// would write it.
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
    // The value as SQLite writes it out as text; a number's text stays valid until the next call.
    std::string_view Text(const SqliteCell& cell) const {
        if (cell.type == SqliteType::Text || cell.type == SqliteType::Blob)
            return std::string_view(texts_).substr(cell.textOffset, cell.textLength);
        return NumberText(cell);
    }

private:
    std::string_view NumberText(const SqliteCell& cell) const;

    // The cells in blocks that never move once made, so that a growing result copies none;
    // each block twice the last, up to a limit.
    std::vector<std::vector<SqliteCell>> blocks_;
    std::vector<const SqliteCell*> rows_;
    std::string texts_;
    mutable std::string numberText_;
};

} // namespace kv
