// A DAO database on an SQLite file: opened (never created) with a busy timeout and the DELETE
// journal, statements without rows, transactions, and the catalogue of its tables and columns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/change_stamp.h"
#include "platform/dao/kept_reads.h"
#include "platform/dao/statement_cache.h"
#include "platform/dataset/database_error.h"

namespace kv {

class SqliteDatabase;
class TDAOQuery;

// A database failure, with SQLite's message in the text.
class EDAOError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct TDAOColumn {
    std::string Name;
    std::string DeclType;
    bool NotNull = false;
    bool PrimaryKey = false;
};

class TDAODatabase {
public:
    explicit TDAODatabase(std::string name = {});
    // Closes; never raises.
    ~TDAODatabase();
    TDAODatabase(const TDAODatabase&) = delete;
    TDAODatabase& operator=(const TDAODatabase&) = delete;

    std::string Name;
    std::filesystem::path DatabaseName;
    bool ReadOnly = false;
    int BusyTimeoutMs = 5000;

    // Raises EDAOError for a missing file, one that is no database, or a locked one.
    void Open();
    // Closes the queries on it first.
    void Close();
    bool Connected() const { return db_ != nullptr; }

    // One or more statements without rows and without parameters (program texts only).
    void Execute(const std::string& sql);
    int64_t RowsAffected() const;
    // Raises when closed.
    TDatabaseChangeStamp ChangeStamp() const;
    int64_t LastInsertId() const;

    // A write transaction (taken at once, so two programs never interleave their writes).
    // A read snapshot gives way to it until it ends.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Between these, one read transaction stays open on the connection: the statements read one
    // state of the file, and each no longer takes and gives back the file's lock. Nests. For a
    // file the holder mostly reads: another program's write waits until the outer end. The
    // transactions and Execute above give way to it for their time. Never raises: without the
    // snapshot each statement reads as before.
    void BeginReadSnapshot();
    void EndReadSnapshot();

    // Between these, a query opened again with the same text and values while the file's change
    // stamp is the same gets the rows it read before, here or between an earlier pair, without
    // reading the file; so does one of tables that only this connection's row changes to other
    // tables were made to since (TKeptReads). Nests. Any other write, through this connection or
    // another's, makes every query read afresh. Outside them every query reads the file.
    void BeginKeepingReads();
    void EndKeepingReads();

    // The caller's writes since before left every value as it was (a row set to what it held):
    // what was read then is still what the file holds, and the stamp it holds at now is given.
    // Nothing when another connection wrote in between.
    std::optional<TDatabaseChangeStamp> WritesChangedNothingSince(const TDatabaseChangeStamp& before);

    std::vector<std::string> TableNames() const;
    // Raises EDAOError for a table the database lacks.
    std::vector<TDAOColumn> Columns(const std::string& table) const;
    bool TableExists(const std::string& table) const;
    // The table's key column (its single primary-key column), empty when it has none.
    std::string KeyColumn(const std::string& table) const;
    // Whether the table's key is an AUTOINCREMENT key.
    bool IsAutoIncrement(const std::string& table) const;

    // The connection, for the queries on this database; raises when closed.
    SqliteDatabase& Connection() const;
    // A prepared statement of sql on the connection, lent from its idle ones when there is one;
    // raises when closed and SqliteError as a prepare does.
    TBorrowedStatement Statement(const std::string& sql) const;
    // Raises EDAOError with the database's name and the error's text.
    [[noreturn]] void Fail(const std::string& what, const std::exception& e) const;

private:
    friend class TDAOQuery;
    void Attach(TDAOQuery* q);
    void Detach(TDAOQuery* q);
    // The catalogue read for the file's schema version; read again once another version is seen.
    void ForgetCatalogueIfSchemaChanged() const;
    // The snapshot's statement stepped once (its read transaction open), or reset.
    void TakeSnapshot();
    void GiveUpSnapshot();
    // A write through one of the queries: the snapshot gives way for its time.
    struct TWriteBesideSnapshot {
        explicit TWriteBesideSnapshot(TDAODatabase& database) : db(database) { db.GiveUpSnapshot(); }
        ~TWriteBesideSnapshot() { db.TakeSnapshot(); }
        TDAODatabase& db;
    };
    // The reads kept, or null when none are.
    TKeptReads* KeptReads() { return keepingReadsDepth_ > 0 ? &keptReads_ : nullptr; }
    // The tables a read of sql may read, for TKeptReads::Keep: every name the text gives; none
    // when one names a view or the schema, whose tables the text does not give.
    std::vector<std::string> TablesOfARead(const std::string& sql) const;
    // A statement of the program's own may change the tables' structure, which the change stamp
    // does not count: what was read goes.
    void ForgetKeptReads() {
        keptReads_.Clear();
        views_.reset();
    }
    // A statement without rows, with the snapshot giving way; what was read stays.
    void ExecuteBesideSnapshot(const std::string& sql);

    std::unique_ptr<SqliteDatabase> db_;
    // Numbers the openings of the process's databases, for the change stamp.
    std::int64_t opening_ = -1;
    std::vector<TDAOQuery*> queries_;
    mutable TStatementCache statements_;
    int snapshotDepth_ = 0;
    int keepingReadsDepth_ = 0;
    TKeptReads keptReads_;
    std::unique_ptr<SqliteStatement> snapshot_;
    bool snapshotHeld_ = false;
    // The other connections' data version, read once while the snapshot is held.
    mutable std::int64_t snapshotDataVersion_ = -1;
    mutable std::int64_t catalogueSchema_ = -1;
    // By the table's name in lower case.
    mutable std::map<std::string, std::vector<TDAOColumn>> columns_;
    mutable std::map<std::string, bool> tableExists_;
    // The views' names in lower case, read once for the schema version.
    mutable std::optional<std::vector<std::string>> views_;
};

// A read snapshot on a database for the life of the object; nothing when there is no database or
// it is closed.
class TDAOReadSnapshot {
public:
    explicit TDAOReadSnapshot(TDAODatabase* db) : db_(db && db->Connected() ? db : nullptr) {
        if (db_) {
            db_->BeginReadSnapshot();
        }
    }
    ~TDAOReadSnapshot() {
        if (db_ && db_->Connected()) {
            db_->EndReadSnapshot();
        }
    }
    TDAOReadSnapshot(const TDAOReadSnapshot&) = delete;
    TDAOReadSnapshot& operator=(const TDAOReadSnapshot&) = delete;

private:
    TDAODatabase* db_;
};

// Reads kept on a database for the life of the object; nothing when there is no database or it
// is closed.
class TDAOKeptReads {
public:
    explicit TDAOKeptReads(TDAODatabase* db) : db_(db && db->Connected() ? db : nullptr) {
        if (db_) {
            db_->BeginKeepingReads();
        }
    }
    ~TDAOKeptReads() {
        if (db_) {
            db_->EndKeepingReads();
        }
    }
    TDAOKeptReads(const TDAOKeptReads&) = delete;
    TDAOKeptReads& operator=(const TDAOKeptReads&) = delete;

private:
    TDAODatabase* db_;
};

// An identifier in double quotes, quotes doubled.
std::string QuoteIdentifier(const std::string& name);

} // namespace kv
