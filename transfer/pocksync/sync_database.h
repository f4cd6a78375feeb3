// A database file of the synchroniser opened by path, whose failures come back as texts for the
// run log in place of the layer's error boxes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "datalayer/odbc/connect_string.h"

namespace kv {
class ODBCdbCl;
class TDynSQL;
} // namespace kv

namespace kv::pocksync {

enum class TQueryResult { Row, NoRow, Failed };

class TSyncDatabase {
public:
    TSyncDatabase();
    ~TSyncDatabase();
    TSyncDatabase(const TSyncDatabase&) = delete;
    TSyncDatabase& operator=(const TSyncDatabase&) = delete;

    // Connects to the existing SQLite file; false with the reason in error. A file without its
    // owner's write bit is refused for writing before any connection (root ignores the bit).
    bool Open(const std::filesystem::path& file, std::string& error, bool forWriting = false,
              int busyTimeoutMs = DefaultLockTimeoutMs);
    void Close();
    bool IsOpen() const { return open_; }

    bool Execute(const std::string& sql, std::string& error);
    // Runs the query and fetches its first row into the query's columns.
    TQueryResult Query(TDynSQL& query, const std::string& sql, std::string& error);
    // The next row of the query: Row, NoRow at the end.
    TQueryResult Next(TDynSQL& query, std::string& error);

    ODBCdbCl& Connection() { return *db_; }

private:
    std::unique_ptr<ODBCdbCl> db_;
    bool open_ = false;
};

// "{ts '…'}" of the current local time, in place of the dialect's NOW().
std::string NowLiteral();

} // namespace kv::pocksync
