// The direct SQLite backend's connection.
#include "datalayer/odbc/sqlite_backend_connection.h"

#include "platform/sqlite/sqlite_error.h"

namespace kv {

// Opens the file and keeps its transactions in step with auto-commit and with the one select still
// being stepped. Pooled statements are cleared before the file is closed, and the opening number
// moves on so that statements of an earlier file can be told apart. SQLite's failures are caught
// here and become false with a diagnostic record.
bool TSQLiteConnection::Connect(const TSQLiteConnectTarget& target) {
    statements_.Clear();
    ++opening_;
    db_.reset();
    busyTimeoutMs_ = target.BusyTimeoutMs;
    autoCommit_ = true;
    if (!target.Error.empty()) {
        diagnostics_.Add(SQLiteBackendFailure("S1000", target.Error));
        return false;
    }
    try {
        db_.emplace(target.File, target.MustExist ? SqliteOpenMode::ExistingOnly : SqliteOpenMode::Create,
                    target.BusyTimeoutMs);
        return true;
    } catch (const SqliteError& e) {
        diagnostics_.Add(SQLiteOpenFailure(e, target.File, target.MustExist, target.BusyTimeoutMs));
        return false;
    }
}

void TSQLiteConnection::AddFailure(const SqliteError& error) {
    diagnostics_.Add(SQLiteFailure(error, busyTimeoutMs_));
}

void TSQLiteConnection::HoldStepped(TSQLiteSteppedCursor& cursor) {
    if (stepped_ != &cursor)
        SettleStepped();
    stepped_ = &cursor;
}

void TSQLiteConnection::SettleStepped() {
    if (stepped_ == nullptr)
        return;
    TSQLiteSteppedCursor* cursor = stepped_;
    // Forgotten before ReadRest runs, so that a SettleStepped or ReleaseStepped reached from there
    // finds nothing held.
    stepped_ = nullptr;
    cursor->ReadRest();
}

bool TSQLiteConnection::SetAutoCommit(bool on) {
    SettleStepped();
    // When the commit fails, auto-commit stays off and the caller can try again or roll back.
    if (on && !autoCommit_ && !EndTransaction(true))
        return false;
    autoCommit_ = on;
    return true;
}

bool TSQLiteConnection::BeginIfNeeded() {
    // SQLite's own autocommit is off while a transaction is open, and a second BEGIN inside it
    // would fail.
    if (autoCommit_ || !db_->IsAutocommit())
        return true;
    try {
        db_->Exec("BEGIN");
        return true;
    } catch (const SqliteError& e) {
        AddFailure(e);
        return false;
    }
}

bool TSQLiteConnection::EndTransaction(bool commit) {
    SettleStepped();
    // With auto-commit on there is no transaction of ours: a BEGIN of the caller's stays open.
    if (!db_ || autoCommit_ || db_->IsAutocommit())
        return true;
    try {
        db_->Exec(commit ? "COMMIT" : "ROLLBACK");
        return true;
    } catch (const SqliteError& e) {
        AddFailure(e);
        return false;
    }
}

} // namespace kv
