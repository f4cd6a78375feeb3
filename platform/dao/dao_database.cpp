// DAO databases on SQLite files.
#include "platform/dao/dao_database.h"

#include <algorithm>
#include <cctype>

#include "platform/dao/dao_query.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

TDAODatabase::TDAODatabase(std::string name) : Name(std::move(name)) {}

TDAODatabase::~TDAODatabase() {
    try {
        Close();
    } catch (...) {
        // A destructor never raises; the connection is gone either way.
    }
}

void TDAODatabase::Fail(const std::string& what, const std::exception& e) const {
    throw EDAOError(what + " (" + DatabaseName.string() + "): " + e.what());
}

void TDAODatabase::Open() {
    if (db_) {
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(DatabaseName, ec)) {
        throw EDAOError("Databasen findes ikke: " + DatabaseName.string());
    }
    try {
        auto db = std::make_unique<SqliteDatabase>(
            DatabaseName, ReadOnly ? SqliteOpenMode::ReadOnly : SqliteOpenMode::ExistingOnly, BusyTimeoutMs);
        // Reading the schema now finds a file that is no database before any query runs.
        SqliteStatement probe(*db, "SELECT count(*) FROM sqlite_master");
        probe.Step();
        db_ = std::move(db);
    } catch (const SqliteError& e) {
        Fail("Databasen kan ikke åbnes", e);
    }
}

void TDAODatabase::Close() {
    if (!db_) {
        return;
    }
    for (TDAOQuery* q : std::vector<TDAOQuery*>(queries_)) {
        q->Close();
        q->Unprepare();
    }
    if (!db_->IsAutocommit()) {
        try {
            db_->Exec("ROLLBACK");
        } catch (const SqliteError&) {
            // Closing the connection rolls back in any case.
        }
    }
    idle_.clear();
    schemaVersion_.reset();
    facts_.clear();
    factsVersion_ = -1;
    db_.reset();
}

void TDAODatabase::CheckSchema() const {
    if (!schemaVersion_) {
        schemaVersion_ = std::make_unique<SqliteStatement>(Connection(), "PRAGMA schema_version");
    }
    schemaVersion_->Step();
    const int64_t version = schemaVersion_->ColumnInt64(0);
    schemaVersion_->Reset();
    if (version != factsVersion_) {
        facts_.clear();
        idle_.clear();
        factsVersion_ = version;
    }
}

TDAODatabase::TTableFacts& TDAODatabase::Facts(const std::string& table, bool checked) const {
    if (!checked) {
        CheckSchema();
    }
    std::string key = table;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return facts_[key];
}

std::unique_ptr<SqliteStatement> TDAODatabase::Statement(const std::string& sql) const {
    const auto it = idle_.find(sql);
    if (it == idle_.end()) {
        return std::make_unique<SqliteStatement>(Connection(), sql);
    }
    std::unique_ptr<SqliteStatement> statement = std::move(it->second);
    idle_.erase(it);
    return statement;
}

void TDAODatabase::Idle(const std::string& sql, std::unique_ptr<SqliteStatement> statement) const {
    // Enough for the datasets of every section of a print job.
    constexpr std::size_t MaxIdle = 128;
    if (!statement || idle_.size() >= MaxIdle) {
        return;
    }
    statement->Reset();
    statement->ClearBindings();
    idle_.emplace(sql, std::move(statement));
}

SqliteDatabase& TDAODatabase::Connection() const {
    if (!db_) {
        throw EDAOError((Name.empty() ? std::string("Databasen") : Name) + " er ikke åben");
    }
    return *db_;
}

void TDAODatabase::Attach(TDAOQuery* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) {
        queries_.push_back(q);
    }
}

void TDAODatabase::Detach(TDAOQuery* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

void TDAODatabase::Execute(const std::string& sql) {
    try {
        Connection().Exec(sql);
    } catch (const SqliteError& e) {
        Fail("Sætningen kunne ikke udføres", e);
    }
}

int64_t TDAODatabase::RowsAffected() const {
    return Connection().Changes();
}

int64_t TDAODatabase::LastInsertId() const {
    return Connection().LastInsertRowid();
}

void TDAODatabase::StartTransaction() {
    Execute("BEGIN IMMEDIATE");
}

void TDAODatabase::Commit() {
    Execute("COMMIT");
}

void TDAODatabase::Rollback() {
    Execute("ROLLBACK");
}

bool TDAODatabase::InTransaction() const {
    return db_ && !db_->IsAutocommit();
}

std::vector<std::string> TDAODatabase::TableNames() const {
    std::vector<std::string> names;
    try {
        SqliteStatement st(Connection(),
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        while (st.Step()) {
            names.emplace_back(st.ColumnText(0));
        }
    } catch (const SqliteError& e) {
        Fail("Tabellerne kan ikke læses", e);
    }
    return names;
}

namespace {

// The key column of a table's columns: its single primary-key column, else empty.
std::string KeyOf(const std::vector<TDAOColumn>& columns) {
    std::string key;
    int count = 0;
    for (const TDAOColumn& c : columns) {
        if (c.PrimaryKey) {
            key = c.Name;
            ++count;
        }
    }
    return count == 1 ? key : std::string();
}

} // namespace

bool TDAODatabase::Exists(TTableFacts& facts, const std::string& table) const {
    if (!facts.Exists) {
        SqliteStatement st(Connection(),
                           "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                           "COLLATE NOCASE");
        st.BindText(1, table);
        facts.Exists = st.Step();
    }
    return *facts.Exists;
}

const std::vector<TDAOColumn>& TDAODatabase::ColumnList(TTableFacts& facts, const std::string& table) const {
    if (!facts.Columns) {
        std::vector<TDAOColumn> cols;
        SqliteStatement st(Connection(), "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
        st.BindText(1, table);
        while (st.Step()) {
            cols.push_back(TDAOColumn{std::string(st.ColumnText(0)), std::string(st.ColumnText(1)),
                                      st.ColumnInt64(2) != 0, st.ColumnInt64(3) != 0});
        }
        facts.Columns = std::move(cols);
    }
    return *facts.Columns;
}

std::vector<TDAOColumn> TDAODatabase::Columns(const std::string& table) const {
    try {
        const std::vector<TDAOColumn>& cols = ColumnList(Facts(table), table);
        if (cols.empty()) {
            throw EDAOError("Tabellen " + table + " findes ikke i " + DatabaseName.string());
        }
        return cols;
    } catch (const SqliteError& e) {
        Fail("Kolonnerne i " + table + " kan ikke læses", e);
    }
}

bool TDAODatabase::TableExists(const std::string& table) const {
    try {
        return Exists(Facts(table), table);
    } catch (const SqliteError& e) {
        Fail("Tabellerne kan ikke læses", e);
    }
}

std::string TDAODatabase::KeyColumn(const std::string& table) const {
    return KeyOf(Columns(table));
}

std::string TDAODatabase::KeyOfTable(const std::string& table) const {
    try {
        TTableFacts& facts = Facts(table, true);
        return Exists(facts, table) ? KeyOf(ColumnList(facts, table)) : std::string();
    } catch (const SqliteError& e) {
        Fail("Kolonnerne i " + table + " kan ikke læses", e);
    }
}

bool TDAODatabase::IsAutoIncrement(const std::string& table) const {
    try {
        TTableFacts& facts = Facts(table);
        if (!facts.AutoIncrement) {
            SqliteStatement st(
                Connection(),
                "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
            st.BindText(1, table);
            std::string sql(st.Step() ? st.ColumnText(0) : std::string_view());
            std::transform(sql.begin(), sql.end(), sql.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            facts.AutoIncrement = sql.find("AUTOINCREMENT") != std::string::npos;
        }
        return *facts.AutoIncrement;
    } catch (const SqliteError& e) {
        Fail("Tabellen " + table + " kan ikke læses", e);
    }
}

} // namespace kv
