// The rows queries read from one database, by their text and the values bound to it, with the
// file's change stamp at the read. A query read again while the stamp is the same gets the same
// rows: a print job reads the same tables for every section, and all again for its output. A read
// of named tables also stands after changes made through this connection alone, every one of
// them seen row by row, to none of its tables: a figure typed on one page leaves the reads of
// the others as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/change_stamp.h"
#include "platform/dataset/data_set.h"

namespace kv {

class TKeptReads {
public:
    // The rows read for key at stamp, or at an earlier stamp of the same opening with no change
    // since but those Written was told of, none to a table of the read; else null.
    std::shared_ptr<const TDataPacket> Find(const std::string& key, const TDatabaseChangeStamp& stamp) const;
    // tables: in lower case, every table the read's text names; empty: the read stands at its
    // stamp alone.
    void Keep(std::string key, const TDatabaseChangeStamp& stamp, std::shared_ptr<const TDataPacket> rows,
              std::vector<std::string> tables = {});
    void Clear() { reads_.clear(); }
    // What was read at before holds at now as well.
    void Restamp(const TDatabaseChangeStamp& before, const TDatabaseChangeStamp& now);
    // A row of table was inserted, changed or deleted through the connection; each such change is
    // told, as the connection's count of changes counts it.
    void Written(const char* table);

private:
    struct TRead {
        TDatabaseChangeStamp stamp;
        std::shared_ptr<const TDataPacket> rows;
        std::vector<std::string> tables;
        std::uint64_t written = 0; // written_ at the read
    };
    // More than a job reads: they go all at once rather than one by one.
    static constexpr std::size_t kMaxReads = 1000;
    std::unordered_map<std::string, TRead> reads_;
    // The changes told, and each table's count at its last change (by its name in lower case).
    std::uint64_t written_ = 0;
    std::unordered_map<std::string, std::uint64_t> lastWritten_;
    // The table of the last change as told, and its count: a statement changes rows of one table.
    std::string lastTable_;
    std::uint64_t* lastCount_ = nullptr;
};

} // namespace kv
