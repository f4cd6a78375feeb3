// One table the tidy-up walks: its rows read whole, each with the row's identity in the file
// (SQLite's rowid), so that a delete or an update reaches exactly the row that was read, whatever
// its key holds: a key text another program stored with a trailing blank reads like the same key
// without it, and rows may share a key outright.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/buffers/db_buffer.h"
#include "maintenance/tidyup/tidy_pace.h"

namespace kv {

class TTidyTable {
public:
    TTidyTable(TConnVar connection, ODBCTableNo table, std::string_view name, TODBCLayer& layer);

    // Every row and its rowid, in rowid order, inside the caller's transaction.
    void Load(TTidyPace& pace);

    // Rows deleted stay here, marked, until Compact.
    int32_t Count() { return buffer_.RecCount(); }
    template <class Rec> const Rec& Row(int32_t index) {
        return *static_cast<const Rec*>(buffer_.GetRecPtr(index));
    }
    bool Deleted(int32_t index) const { return deleted_[static_cast<size_t>(index - 1)]; }
    // Deletes the row in the database by its rowid and marks it here. Anything but exactly that
    // one row deleted raises EKvFatalErr, so that the run rolls back.
    void Delete(int32_t index);
    // Writes value into the integer column of the row, by its rowid, then here; raises likewise.
    void SetInteger(int32_t index, const char* column, int32_t value);
    // The rows deleted since the last Compact leave memory, all in one pass.
    void Compact();
    // Raises unless the database holds exactly the rows read less those deleted: a delete that
    // took other rows with it (a trigger, a cascade) is found before anything is committed.
    void CheckCount();

    const std::string& TableName() const { return tableName_; }

private:
    ODBCdbCl& Connection() const;
    // Runs a write of the one row index, which must change exactly that row.
    void WriteRow(int32_t index, const std::string& sqlBeforeWhere, const char* failure);

    TDBBuffer buffer_;
    std::string tableName_;
    std::vector<int64_t> rowIds_;
    std::vector<bool> deleted_;
    int32_t deletedCount_ = 0;
};

} // namespace kv
