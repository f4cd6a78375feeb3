// Empty SQLite databases of every kind, made from the catalogue, and the catalogue listing of a generation.
#include "tools/kvschema/schema_database.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace kv {

namespace {

// Creates empty SQLite databases from the table catalogue and lists the catalogue as text.
// CreateSchemaDatabase works on a temporary file beside the target, where Fill makes tables,
// indexes and version rows in one transaction, and it renames the file only after everything has
// succeeded. InsertRow and BindValue turn the textual values of a version row into typed
// parameters. TDb owns the connection: Open comes first, Close tells whether closing worked, and
// the destructor closes a connection that is still held.
class TDb {
public:
    ~TDb() {
        if (db_)
            sqlite3_close(db_);
    }
    bool Open(const std::filesystem::path& file, std::string& error) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            // SQLite normally hands out a handle even when opening fails. It carries the message
            // and still has to be closed, which the destructor does; it is null only when there
            // was no memory for it.
            error = "cannot create " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            return false;
        }
        return true;
    }
    bool Exec(const std::string& sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            error = sql + ": " + (msg ? msg : "failed");
            // The message is allocated by SQLite and must go back through sqlite3_free, after its
            // text has been copied into error. Freeing a null pointer does nothing.
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    sqlite3* Handle() const { return db_; }
    bool Close(std::string& error) {
        int rc = sqlite3_close(db_);
        // Cleared whatever the result, so the destructor does not close the same handle again.
        db_ = nullptr;
        if (rc != SQLITE_OK)
            error = "cannot close the database";
        return rc == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
};

// Null means that the row gives no value for the column, which BindValue answers with the
// missing-value marker. Names must match in case too.
const TKindRowValue* FindValue(const TKindVersionRow& row, const char* column) {
    for (const auto& v : row.Values)
        if (std::strcmp(v.Column, column) == 0)
            return &v;
    return nullptr;
}

// Binds value (or, with none, the column's missing-value marker) as parameter i.
bool BindValue(sqlite3_stmt* st, int i, const TColumnDesc& c, const TKindRowValue* value,
               std::string& error) {
    const char* text = value ? value->Value : nullptr;
    switch (c.Type) {
    case TColumnType::Integer: {
        // Stays as the marker when there is no text; it is one above the smallest 32-bit integer.
        // A given text must be a number to its end: 12a stops at a and is refused.
        int64_t v = -2147483647;
        if (text) {
            auto [p, ec] = std::from_chars(text, text + std::strlen(text), v);
            if (ec != std::errc() || *p) {
                error = std::string("not an integer for ") + c.Name + ": " + text;
                return false;
            }
        }
        return sqlite3_bind_int64(st, i, v) == SQLITE_OK;
    }
    case TColumnType::Double: {
        double v = -1e125;
        if (text) {
            auto [p, ec] = std::from_chars(text, text + std::strlen(text), v);
            if (ec != std::errc() || *p) {
                error = std::string("not a number for ") + c.Name + ": " + text;
                return false;
            }
        }
        return sqlite3_bind_double(st, i, v) == SQLITE_OK;
    }
    case TColumnType::Date:
        // SQLITE_TRANSIENT makes SQLite copy the text at once, and -1 lets it find the length from
        // the closing zero.
        return sqlite3_bind_text(st, i, text ? text : "1901-01-01", -1, SQLITE_TRANSIENT) == SQLITE_OK;
    case TColumnType::Timestamp:
        return sqlite3_bind_text(st, i, text ? text : "1901-01-01 00:00:00", -1, SQLITE_TRANSIENT) ==
               SQLITE_OK;
    case TColumnType::Char:
    case TColumnType::Memo:
        return sqlite3_bind_text(st, i, text ? text : "", -1, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    return false;
}

bool InsertRow(TDb& db, const TTableLayout& l, const TKindVersionRow& row, std::string& error) {
    std::string sql = std::string("insert into ") + l.Name + " values (";
    // Three columns give values (?,?,?). No column names are listed, so the table's columns must
    // stand in the order of the layout.
    for (size_t i = 0; i < l.Columns.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    // The binding below goes through the layout's columns, so a value under an unknown name would
    // never be looked up and would be lost without a word. This check makes it an error.
    for (const auto& v : row.Values) {
        bool known = false;
        for (const auto& c : l.Columns)
            known = known || std::strcmp(c.Name, v.Column) == 0;
        if (!known) {
            error = std::string(l.Name) + " has no column " + v.Column;
            return false;
        }
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        error = sql + ": " + sqlite3_errmsg(db.Handle());
        return false;
    }
    bool ok = true;
    // SQLite numbers parameters from 1, hence i + 1. The first failure ends the loop.
    for (size_t i = 0; ok && i < l.Columns.size(); ++i)
        ok = BindValue(st, int(i + 1), l.Columns[i], FindValue(row, l.Columns[i].Name), error);
    if (ok && sqlite3_step(st) != SQLITE_DONE) {
        error = sql + ": " + sqlite3_errmsg(db.Handle());
        ok = false;
    } else if (!ok && error.empty()) {
        // A failed sqlite3_bind call leaves error untouched, so this supplies a text. It relies on
        // error being empty when the row was begun.
        error = sql + ": cannot bind its values";
    }
    // Needed after failure as well, because sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(st);
    return ok;
}

bool Fill(TDb& db, const TDatabaseKind& kind, TSchemaGeneration gen,
          const std::vector<const TKindVersionRow*>& rows, std::string& error) {
    // A failure below returns with the transaction still open; the caller then closes the database
    // and deletes the file.
    if (!db.Exec("begin", error))
        return false;
    for (ODBCTableNo t : DatabaseTables(kind, gen)) {
        const TTableLayout* l = FindTableLayout(gen, t);
        if (!db.Exec(CreateTableText(*l, TSqlDialect::Other), error))
            return false;
        // CreateIndexText gives null for a table without an index, and that step is then skipped.
        if (const char* index = CreateIndexText(*l); index && !db.Exec(index, error))
            return false;
    }
    for (const TKindVersionRow* row : rows)
        if (!InsertRow(db, *FindTableLayout(gen, row->Table), *row, error))
            return false;
    return db.Exec("commit", error);
}

// The result is either buf or a constant text, so it holds only until buf is reused. The longest
// text from a 32-bit width, char(4294967295), takes 17 bytes with its closing zero and fits the
// caller's 32.
const char* TypeText(const TColumnDesc& c, char* buf, size_t size) {
    switch (c.Type) {
    case TColumnType::Char:
        std::snprintf(buf, size, "char(%u)", unsigned(c.Width));
        return buf;
    case TColumnType::Memo:
        std::snprintf(buf, size, "memo(%u)", unsigned(c.Width));
        return buf;
    case TColumnType::Integer:
        return "integer";
    case TColumnType::Double:
        return "double";
    case TColumnType::Date:
        return "date";
    case TColumnType::Timestamp:
        return "timestamp";
    }
    return "";
}

} // namespace

bool CreateSchemaDatabase(const TDatabaseKind& kind, TSchemaGeneration gen, const std::filesystem::path& file,
                          std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        error = file.string() + " exists already";
        return false;
    }
    // A version row of another generation would mark the database as what it is not.
    const std::optional<std::vector<const TKindVersionRow*>> rows = VersionRows(kind, gen);
    if (!rows) {
        error = std::string("the catalogue gives no structure version of ") + kind.Name + " for generation " +
                std::to_string(static_cast<int>(gen));
        return false;
    }
    // The suffix is appended to the whole name, so x.mdb becomes x.mdb.tmp in the same folder and
    // the rename stays within one file system.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    // Clears what an interrupted run may have left; its tables would make the create statements
    // fail.
    std::filesystem::remove(tmp, ec);
    bool ok;
    {
        TDb db;
        ok = db.Open(tmp, error) && Fill(db, kind, gen, *rows, error);
        std::string closeError;
        // Closed explicitly, so that a failure here can still stop the rename. Its text is used
        // only when nothing failed before, which keeps the first cause in error.
        if (!db.Close(closeError) && ok) {
            error = closeError;
            ok = false;
        }
    }
    if (ok) {
        std::filesystem::rename(tmp, file, ec);
        if (ec) {
            error = "cannot rename " + tmp.string() + " to " + file.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok)
        std::filesystem::remove(tmp, ec);
    return ok;
}

void WriteGenerationListing(TSchemaGeneration gen, std::ostream& out) {
    char buf[32];
    // Writes one line per column, so the table number, name and record size are repeated on each
    // line of a table.
    for (ODBCTableNo t : GenerationTables(gen)) {
        const TTableLayout* l = FindTableLayout(gen, t);
        for (const auto& c : l->Columns)
            out << unsigned(t) << '\t' << l->Name << '\t' << l->RecordSize << '\t' << c.Name << '\t'
                << c.Offset << '\t' << TypeText(c, buf, sizeof buf) << '\n';
    }
}

} // namespace kv
