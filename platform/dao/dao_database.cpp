// DAO databases on SQLite files.
#include "platform/dao/dao_database.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include <sqlite3.h>

#include "platform/dao/dao_query.h"
#include "platform/dao/sql_names.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace {

// SQLite matches table names without regard to the case of ASCII letters.
std::string LowerName(const std::string& name) {
    std::string lower = name;
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Bytes outside A to Z, those of UTF-8
    // letters among them, pass unchanged, so Æ and æ stay different names here as they do in
    // SQLite.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; });
    return lower;
}

} // namespace

// A quote inside the name is written twice, so it cannot end the identifier early: a"b becomes
// "a""b". Table names cannot be bound as parameters, so statements built from them need this.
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

// Does not return, which is why the functions that call it from a catch block have no return value
// after it.
void TDAODatabase::Fail(const std::string& what, const std::exception& e) const {
    throw EDAOError(what + " (" + DatabaseName.string() + "): " + e.what());
}

// Opening an open database does nothing. The file is looked for first, so a missing one gets its
// own message.
void TDAODatabase::Open() {
    if (db_) {
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(DatabaseName, ec)) {
        throw EDAOError("Databasen findes ikke: " + DatabaseName.string());
    }
    try {
        // The connection stays in a local until the probe has read the schema; if either step
        // raises, db_ is still null and the database counts as closed.
        auto db = std::make_unique<SqliteDatabase>(
            DatabaseName, ReadOnly ? SqliteOpenMode::ReadOnly : SqliteOpenMode::ExistingOnly, BusyTimeoutMs);
        // Reading the schema now finds a file that is no database before any query runs.
        SqliteStatement probe(*db, "SELECT count(*) FROM sqlite_master");
        probe.Step();
        db_ = std::move(db);
        // Every row changed through the connection, for the reads kept of the other tables.
        sqlite3_update_hook(
            db_->Handle(),
            [](void* self, int, const char*, const char* table, sqlite3_int64) {
                static_cast<TDAODatabase*>(self)->keptReads_.Written(table);
            },
            this);
        // A change undone is not told: nothing read since stands.
        sqlite3_rollback_hook(
            db_->Handle(), [](void* self) { static_cast<TDAODatabase*>(self)->keptReads_.Clear(); }, this);
        // One counter for all databases of the process, starting at 1. Two openings never share a
        // number, and none equals the -1 of a default stamp.
        static std::atomic<std::int64_t> openings{0};
        opening_ = ++openings;
    } catch (const SqliteError& e) {
        Fail("Databasen kan ikke åbnes", e);
    }
}

// The order matters: queries, the snapshot and the cached statements let go of their prepared
// statements before the connection they belong to is closed. Closing a closed database does
// nothing.
void TDAODatabase::Close() {
    if (!db_) {
        return;
    }
    // The loop runs over a copy of the list, so it holds even if a query attaches or detaches
    // itself on the way.
    for (TDAOQuery* q : std::vector<TDAOQuery*>(queries_)) {
        q->Close();
        q->Unprepare();
    }
    snapshot_.reset();
    snapshotDepth_ = 0;
    snapshotHeld_ = false;
    keptReads_.Clear();
    statements_.Clear();
    columns_.clear();
    tableExists_.clear();
    // No schema version read from the file equals this in practice, so the first lookup after the
    // next opening drops what is left of the catalogue, the views included.
    catalogueSchema_ = -1;
    if (!db_->IsAutocommit()) {
        try {
            db_->Exec("ROLLBACK");
        } catch (const SqliteError&) {
            // Closing the connection rolls back in any case.
        }
    }
    db_.reset();
}

SqliteDatabase& TDAODatabase::Connection() const {
    if (!db_) {
        throw EDAOError((Name.empty() ? std::string("Databasen") : Name) + " er ikke åben");
    }
    return *db_;
}

TBorrowedStatement TDAODatabase::Statement(const std::string& sql) const {
    return statements_.Take(Connection(), sql);
}

// SQLite raises schema_version at each change of structure, by whichever connection. With 7
// remembered and 8 read, the columns, table answers and views are all dropped and 8 is remembered;
// with 7 read again they stand. Each lookup calls this before it trusts a cached answer.
void TDAODatabase::ForgetCatalogueIfSchemaChanged() const {
    TBorrowedStatement st = Statement("PRAGMA schema_version");
    const std::int64_t version = st->Step() ? st->ColumnInt64(0) : -1;
    if (version != catalogueSchema_) {
        columns_.clear();
        tableExists_.clear();
        views_.reset();
        catalogueSchema_ = version;
    }
}

void TDAODatabase::Attach(TDAOQuery* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) {
        queries_.push_back(q);
    }
}

void TDAODatabase::Detach(TDAOQuery* q) { queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end()); }

// The kept reads go before the statement runs, so they are gone even if it fails halfway. The
// transaction calls below skip this step and keep them.
void TDAODatabase::Execute(const std::string& sql) {
    ForgetKeptReads();
    ExecuteBesideSnapshot(sql);
}

void TDAODatabase::ExecuteBesideSnapshot(const std::string& sql) {
    // A write beside an open read transaction would not wait for another program's write.
    const TWriteBesideSnapshot write(*this);
    try {
        Connection().Exec(sql);
    } catch (const SqliteError& e) {
        Fail("Sætningen kunne ikke udføres", e);
    }
}

int64_t TDAODatabase::RowsAffected() const { return Connection().Changes(); }

// Own grows with rows changed here, Others moves only when another connection commits. From {12,
// 3, 1}, changing two rows here gives {14, 3, 1}.
TDatabaseChangeStamp TDAODatabase::ChangeStamp() const {
    try {
        // No other connection commits while the snapshot holds the file.
        if (snapshotHeld_ && snapshotDataVersion_ >= 0) {
            return {Connection().TotalChanges(), snapshotDataVersion_, opening_};
        }
        TBorrowedStatement st = Statement("PRAGMA data_version");
        const std::int64_t others = st->Step() ? st->ColumnInt64(0) : -1;
        if (snapshotHeld_) {
            snapshotDataVersion_ = others;
        }
        return {Connection().TotalChanges(), others, opening_};
    } catch (const SqliteError& e) {
        Fail("Databasens tilstand kan ikke læses", e);
    }
}

int64_t TDAODatabase::LastInsertId() const { return Connection().LastInsertRowid(); }

// The guard gives up the snapshot before BEGIN and tries to take it again afterwards, but
// TakeSnapshot then finds a transaction open and does nothing. After COMMIT or ROLLBACK the same
// guard does get it back, provided a snapshot is still asked for.
void TDAODatabase::StartTransaction() { ExecuteBesideSnapshot("BEGIN IMMEDIATE"); }

void TDAODatabase::Commit() { ExecuteBesideSnapshot("COMMIT"); }

void TDAODatabase::Rollback() { ExecuteBesideSnapshot("ROLLBACK"); }

void TDAODatabase::BeginReadSnapshot() {
    // Only the step from 0 to 1 takes the snapshot. The depth counts even when none could be had,
    // so each begin still pairs with its end and a later write's guard tries again.
    if (snapshotDepth_++ == 0) {
        TakeSnapshot();
    }
}

// An end without a begin is ignored, as happens when Close has already set the depth to 0.
void TDAODatabase::EndReadSnapshot() {
    // The statement stays prepared for the next snapshot; reset, it holds the file no longer.
    if (snapshotDepth_ > 0 && --snapshotDepth_ == 0) {
        GiveUpSnapshot();
    }
}

void TDAODatabase::BeginKeepingReads() { ++keepingReadsDepth_; }

std::optional<TDatabaseChangeStamp> TDAODatabase::WritesChangedNothingSince(const TDatabaseChangeStamp& before) {
    const TDatabaseChangeStamp now = ChangeStamp();
    // Own is not compared, since the caller vouches for those writes. From {10, 4, 2} to {13, 4,
    // 2} the kept reads move to the new stamp; at {13, 5, 2} they are left alone and nothing is
    // returned.
    if (now.Others != before.Others || now.Opening != before.Opening) {
        return std::nullopt;
    }
    keptReads_.Restamp(before, now);
    return now;
}

void TDAODatabase::EndKeepingReads() {
    // What was read stays for the next stretch (a print job after the last): it is taken only
    // while the file's change stamp is where it was read.
    if (keepingReadsDepth_ > 0) {
        --keepingReadsDepth_;
    }
}

void TDAODatabase::TakeSnapshot() {
    // Not inside a write transaction: that one holds the file already, and ends on its own.
    if (snapshotDepth_ == 0 || !db_ || !db_->IsAutocommit()) {
        return;
    }
    try {
        if (!snapshot_) {
            snapshot_ = std::make_unique<SqliteStatement>(*db_, "PRAGMA schema_version");
        }
        // A statement already standing on its row must be reset, or the step below would run it to
        // its end and not begin a new read.
        snapshot_->Reset();
        // While the file was let go another connection may have committed, so the remembered data
        // version no longer counts.
        snapshotDataVersion_ = -1;
        // One step leaves the statement on its row, unfinished, and that is what keeps the read
        // transaction open. Stepping on to the end would close it.
        snapshot_->Step();
        snapshotHeld_ = true;
    } catch (const SqliteError&) {
        // A file another program keeps locked: the statements then read one by one.
        snapshot_.reset();
        snapshotHeld_ = false;
    }
}

void TDAODatabase::GiveUpSnapshot() {
    if (snapshot_) {
        snapshot_->Reset();
    }
    snapshotHeld_ = false;
}

bool TDAODatabase::InTransaction() const { return db_ && !db_->IsAutocommit(); }

std::vector<std::string> TDAODatabase::TableNames() const {
    std::vector<std::string> names;
    try {
        // In LIKE an underscore matches any character; escaped, it excludes only names that really
        // begin with sqlite_, SQLite's own tables.
        SqliteStatement st(Connection(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                         "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
        while (st.Step()) {
            names.emplace_back(st.ColumnText(0));
        }
    } catch (const SqliteError& e) {
        Fail("Tabellerne kan ikke læses", e);
    }
    return names;
}

std::vector<TDAOColumn> TDAODatabase::Columns(const std::string& table) const {
    std::vector<TDAOColumn> cols;
    try {
        ForgetCatalogueIfSchemaChanged();
        const auto known = columns_.find(LowerName(table));
        if (known != columns_.end()) {
            return known->second;
        }
        TBorrowedStatement st = Statement("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
        st->BindText(1, table);
        while (st->Step()) {
            // pk is the column's place in the key, counted from 1, and 0 outside it, so several
            // columns of a composite key are all marked.
            cols.push_back(TDAOColumn{std::string(st->ColumnText(0)), std::string(st->ColumnText(1)),
                                      st->ColumnInt64(2) != 0, st->ColumnInt64(3) != 0});
        }
    } catch (const SqliteError& e) {
        Fail("Kolonnerne i " + table + " kan ikke læses", e);
    }
    // SQLite gives no rows for an unknown table and no error. The failure is raised before
    // anything is cached.
    if (cols.empty()) {
        throw EDAOError("Tabellen " + table + " findes ikke i " + DatabaseName.string());
    }
    columns_[LowerName(table)] = cols;
    return cols;
}

std::vector<std::string> TDAODatabase::TablesOfARead(const std::string& sql) const {
    try {
        ForgetCatalogueIfSchemaChanged();
        if (!views_) {
            views_.emplace();
            TBorrowedStatement st = Statement("SELECT name FROM sqlite_master WHERE type = 'view' UNION ALL "
                                              "SELECT name FROM sqlite_temp_master WHERE type = 'view'");
            while (st->Step()) {
                views_->push_back(LowerName(std::string(st->ColumnText(0))));
            }
        }
    } catch (const SqliteError&) {
        return {};
    }
    // An empty list means that the tables are not known, not that there are none. A read from a
    // view gives one, since a write to the table beneath it would name a table the text never
    // mentions.
    std::vector<std::string> names = NamesInSql(sql);
    const bool unnamedTables = std::any_of(names.begin(), names.end(), [this](const std::string& name) {
        return name.starts_with("sqlite_") || name.starts_with("pragma_") ||
               std::find(views_->begin(), views_->end(), name) != views_->end();
    });
    return unnamedTables ? std::vector<std::string>{} : names;
}

bool TDAODatabase::TableExists(const std::string& table) const {
    try {
        ForgetCatalogueIfSchemaChanged();
        const auto known = tableExists_.find(LowerName(table));
        if (known != tableExists_.end()) {
            return known->second;
        }
        TBorrowedStatement st = Statement("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                          "COLLATE NOCASE");
        st->BindText(1, table);
        const bool exists = st->Step();
        // A "no" is kept as well: creating the table changes the schema version, which drops the
        // answer.
        tableExists_[LowerName(table)] = exists;
        return exists;
    } catch (const SqliteError& e) {
        Fail("Tabellerne kan ikke læses", e);
    }
}

// A key over two columns counts to 2 and gives an empty name, just as no key does. A table the
// database lacks raises, through Columns.
std::string TDAODatabase::KeyColumn(const std::string& table) const {
    std::string key;
    int count = 0;
    for (const TDAOColumn& c : Columns(table)) {
        if (c.PrimaryKey) {
            key = c.Name;
            ++count;
        }
    }
    return count == 1 ? key : std::string();
}

bool TDAODatabase::IsAutoIncrement(const std::string& table) const {
    try {
        SqliteStatement st(Connection(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
        st.BindText(1, table);
        if (!st.Step()) {
            return false;
        }
        std::string sql(st.ColumnText(0));
        // SQLite stores the CREATE TABLE text as it was written, in either case, so it is compared
        // in capitals. Unlike Columns, a missing table gives false here.
        std::transform(sql.begin(), sql.end(), sql.begin(), [](unsigned char c) { return std::toupper(c); });
        return sql.find("AUTOINCREMENT") != std::string::npos;
    } catch (const SqliteError& e) {
        Fail("Tabellen " + table + " kan ikke læses", e);
    }
}

} // namespace kv
