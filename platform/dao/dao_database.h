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

#include "platform/dataset/database_error.h"

namespace kv {

class SqliteDatabase;
class SqliteStatement;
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
    int64_t LastInsertId() const;

    // A write transaction (taken at once, so two programs never interleave their writes).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    std::vector<std::string> TableNames() const;
    // Raises EDAOError for a table the database lacks. What it and the three below read of a
    // table is kept until the database's schema changes, by any connection.
    std::vector<TDAOColumn> Columns(const std::string& table) const;
    bool TableExists(const std::string& table) const;
    // The table's key column (its single primary-key column), empty when it has none.
    std::string KeyColumn(const std::string& table) const;
    // Whether the table's key is an AUTOINCREMENT key.
    bool IsAutoIncrement(const std::string& table) const;

    // The connection, for the queries on this database; raises when closed.
    SqliteDatabase& Connection() const;
    // Raises EDAOError with the database's name and the error's text.
    [[noreturn]] void Fail(const std::string& what, const std::exception& e) const;

private:
    friend class TDAOQuery;
    void Attach(TDAOQuery* q);
    void Detach(TDAOQuery* q);

    // What the catalogue said of a table, each part read when first asked.
    struct TTableFacts {
        std::optional<bool> Exists;
        std::optional<std::vector<TDAOColumn>> Columns;
        std::optional<bool> AutoIncrement;
    };
    // Reads the schema version: what was kept of another schema (the tables' facts, the idle
    // statements) goes.
    void CheckSchema() const;
    // The facts of the table; checked first unless checked says the caller just did.
    TTableFacts& Facts(const std::string& table, bool checked = false) const;
    // The parts of the facts, read when missing.
    bool Exists(TTableFacts& facts, const std::string& table) const;
    const std::vector<TDAOColumn>& ColumnList(TTableFacts& facts, const std::string& table) const;
    // For a query that has just checked the schema: a statement of sql, idle or prepared anew,
    // its parameters all NULL; and one it has run and may give back to be used again.
    std::unique_ptr<SqliteStatement> Statement(const std::string& sql) const;
    void Idle(const std::string& sql, std::unique_ptr<SqliteStatement> statement) const;
    // For a query that has just checked the schema: the key column of a table or view of that
    // name, empty when there is none.
    std::string KeyOfTable(const std::string& table) const;

    std::unique_ptr<SqliteDatabase> db_;
    std::vector<TDAOQuery*> queries_;
    // Declared after the connection, so they go first.
    mutable std::unique_ptr<SqliteStatement> schemaVersion_;
    mutable int64_t factsVersion_ = -1;
    // By the name in lower case, as SQLite compares names.
    mutable std::map<std::string, TTableFacts> facts_;
    // Statements prepared under the current schema that no query uses, by their text.
    mutable std::multimap<std::string, std::unique_ptr<SqliteStatement>> idle_;
};

// An identifier in double quotes, quotes doubled.
std::string QuoteIdentifier(const std::string& name);

} // namespace kv
