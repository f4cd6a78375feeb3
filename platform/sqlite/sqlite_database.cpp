// One open SQLite database file.
#include "platform/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <utility>

#include "platform/sqlite/sqlite_error.h"

namespace kv {

std::string SqliteVersion() {
    return sqlite3_libversion();
}

void ThrowSqliteError(sqlite3* db, int rc, const std::string& context) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!context.empty())
        message = context + ": " + message;
    throw SqliteError(message, db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_system_errno(db) : 0);
}

bool SqliteError::LockedByOther() const {
    return PrimaryCode() == SQLITE_BUSY || PrimaryCode() == SQLITE_LOCKED;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, SqliteOpenMode mode, int busyTimeoutMs) {
    int flags = 0;
    switch (mode) {
    case SqliteOpenMode::ExistingOnly:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case SqliteOpenMode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case SqliteOpenMode::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    // No SQLITE_OPEN_URI: a file name from a setting is a file name, never a URI with options.
    // No mutex per call: a connection is used by one thread at a time (Interrupt aside, which
    // needs none).
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = std::string(sqlite3_errstr(rc)) + ": " + file.string();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError(message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        SetBusyTimeout(busyTimeoutMs);
        // Reads the header too, so a file that is not a database fails here and not later.
        if (mode != SqliteOpenMode::ReadOnly)
            Exec("PRAGMA journal_mode=DELETE");
        else
            Exec("PRAGMA schema_version");
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    // close_v2 defers the close until the last statement on the connection is finalised.
    sqlite3_close_v2(db_);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void SqliteDatabase::Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(message, sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
    }
}

std::int64_t SqliteDatabase::LastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t SqliteDatabase::Changes() const {
    return sqlite3_changes64(db_);
}

std::int64_t SqliteDatabase::TotalChanges() const {
    return sqlite3_total_changes64(db_);
}

bool SqliteDatabase::IsAutocommit() const {
    return sqlite3_get_autocommit(db_) != 0;
}

void SqliteDatabase::Interrupt() {
    sqlite3_interrupt(db_);
}

void SqliteDatabase::SetBusyTimeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(db_, milliseconds);
    if (rc != SQLITE_OK)
        ThrowSqliteError(db_, rc);
}

std::string SqliteDatabase::LastErrorMessage() const {
    return sqlite3_errmsg(db_);
}

} // namespace kv
