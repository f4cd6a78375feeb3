// The direct SQLite backend's connection handle: one database file opened through the SQLite C
// API, its auto-commit state and its diagnostics.
#pragma once

#include <optional>
#include <string>

#include "datalayer/odbc/sqlite_backend_diagnostics.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {

class SqliteError;

class TSQLiteConnection {
public:
    // Opens the target's file (created only when the target allows it); false with a
    // diagnostic record when it cannot.
    bool Connect(const TSQLiteConnectTarget& target);
    void Disconnect() { db_.reset(); }
    bool Connected() const { return db_.has_value(); }

    SqliteDatabase& Database() { return *db_; }
    int BusyTimeoutMs() const { return busyTimeoutMs_; }

    // Auto-commit on (the default): every statement is its own transaction. Off: a transaction
    // is begun before the next statement runs and lasts until Commit or Rollback.
    bool AutoCommit() const { return autoCommit_; }
    // Switching auto-commit on commits an open transaction, as ODBC asks.
    bool SetAutoCommit(bool on);
    // Begins the transaction that auto-commit off asks for, when none is open.
    bool BeginIfNeeded();
    bool EndTransaction(bool commit);

    TSQLiteDiagnostics& Diagnostics() { return diagnostics_; }
    void AddFailure(const SqliteError& error);

private:
    std::optional<SqliteDatabase> db_;
    int busyTimeoutMs_ = 0;
    bool autoCommit_ = true;
    TSQLiteDiagnostics diagnostics_;
};

} // namespace kv
