// The direct SQLite backend's connection handle: one database file opened through the SQLite C
// API, its auto-commit state and its diagnostics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datalayer/odbc/sqlite_backend_diagnostics.h"
#include "datalayer/odbc/sqlite_backend_statement_pool.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {

class SqliteError;

// A select whose rows are still stepped from the file: it reads the rest of them into memory and
// lets go of the file when asked.
class TSQLiteSteppedCursor {
public:
    virtual void ReadRest() = 0;

protected:
    ~TSQLiteSteppedCursor() = default;
};

class TSQLiteConnection {
public:
    TSQLiteConnection() = default;
    TSQLiteConnection(const TSQLiteConnection&) = delete;
    TSQLiteConnection& operator=(const TSQLiteConnection&) = delete;
    ~TSQLiteConnection() { SettleStepped(); }

    // Opens the target's file (created only when the target allows it); false with a
    // diagnostic record when it cannot.
    bool Connect(const TSQLiteConnectTarget& target);
    void Disconnect() {
        SettleStepped();
        statements_.Clear();
        ++opening_;
        db_.reset();
    }
    bool Connected() const { return db_.has_value(); }

    SqliteDatabase& Database() { return *db_; }
    // The idle prepared statements of the file opened now (Opening()).
    TSQLiteStatementPool& Statements() { return statements_; }
    // Which opening of a file this is: a statement prepared on an earlier one goes to no pool.
    std::uint64_t Opening() const { return opening_; }
    int BusyTimeoutMs() const { return busyTimeoutMs_; }

    // Auto-commit on (the default): every statement is its own transaction. Off: a transaction
    // is begun before the next statement runs and lasts until Commit or Rollback.
    bool AutoCommit() const { return autoCommit_; }
    // Switching auto-commit on commits an open transaction, as ODBC asks.
    bool SetAutoCommit(bool on);
    // Begins the transaction that auto-commit off asks for, when none is open.
    bool BeginIfNeeded();
    bool EndTransaction(bool commit);

    // True while a transaction is open, ours or one the caller began.
    bool InTransaction() const { return db_.has_value() && !db_->IsAutocommit(); }

    // The one select of the connection stepped from the file as it is fetched (inside a
    // transaction, whose lock lasts to its end anyway, or one whose caller fetches to the end at
    // once). Whatever else runs on the connection (another statement, the transaction's end) has it
    // read its remaining rows first, so that its result stays what it was at its execute and no
    // statement of it outlasts the transaction.
    void HoldStepped(TSQLiteSteppedCursor& cursor);
    // The cursor has let go of the file by itself.
    void ReleaseStepped(const TSQLiteSteppedCursor& cursor) {
        if (stepped_ == &cursor)
            stepped_ = nullptr;
    }
    void SettleStepped();

    TSQLiteDiagnostics& Diagnostics() { return diagnostics_; }
    void AddFailure(const SqliteError& error);

private:
    std::optional<SqliteDatabase> db_;
    // After the file, so that its statements are finalised first.
    TSQLiteStatementPool statements_;
    std::uint64_t opening_ = 0;
    TSQLiteSteppedCursor* stepped_ = nullptr;
    int busyTimeoutMs_ = 0;
    bool autoCommit_ = true;
    TSQLiteDiagnostics diagnostics_;
};

} // namespace kv
