// One open SQLite database file: opened existing-only, read-only or created, with a busy timeout
// and the DELETE journal mode, and closed by the destructor. A connection and its statements are
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace kv {

enum class SqliteOpenMode {
    ExistingOnly, // read and write; a missing file is an error (SQLITE_CANTOPEN)
    ReadOnly,     // read only; a missing file is an error
    Create,       // read and write; a missing file is created empty
};

class SqliteDatabase {
public:
    // Opens the file and sets the busy timeout and journal mode DELETE, so that the file can be
    // copied whole once closed (no WAL side files). Raises SqliteError on failure, also for a
    // file that is not a database.
    SqliteDatabase(const std::filesystem::path& file, SqliteOpenMode mode, int busyTimeoutMs);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one or more statements that return no rows of interest; raises SqliteError.
    void Exec(const std::string& sql);

    std::int64_t LastInsertRowid() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t Changes() const;
    // Rows changed by every INSERT, UPDATE and DELETE of this connection since it opened.
    std::int64_t TotalChanges() const;
    // False while a transaction begun by BEGIN is open.
    bool IsAutocommit() const;
    // Makes a running statement on this connection stop with SQLITE_INTERRUPT; safe from another thread.
    void Interrupt();
    void SetBusyTimeout(int milliseconds);

    // The message of the last failed call on this connection.
    std::string LastErrorMessage() const;

    // The handle for SqliteStatement; not for calls outside platform/sqlite.
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The version of the SQLite library in use ("3.40.1").
std::string SqliteVersion();

// Raises SqliteError for result code rc, with db's message when db is given.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc, const std::string& context = {});

} // namespace kv
