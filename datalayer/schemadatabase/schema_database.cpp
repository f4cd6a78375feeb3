// Empty SQLite databases of every kind, made from the catalogue, and the catalogue listing of a generation.
#include "datalayer/schemadatabase/schema_database.h"

#include "platform/file_error_reason.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_file_failure.h"
#include "platform/sqlite/sqlite_statement.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace kv {

namespace {

// Builds a new SQLite file from the catalogue and, separately, prints the column layouts as text.
// CreateSchemaDatabase settles the refusals first, then has Fill create the tables and insert the
// version rows in one transaction, in a temporary file that gets the final name once it is closed.
// InsertRow writes one row, with BindValue turning catalogue text into typed parameters. Reasons
// travel back in the error string, and a SqliteError raised on the way is turned into such a
// reason by CreateSchemaDatabase. The listing needs no database and reads the layouts directly.
constexpr int BusyTimeoutMs = 10000;

// Compares names exactly, case included, and the first match wins. Null means the row says nothing
// about the column, which BindValue answers with a marker.
const TKindRowValue* FindValue(const TKindVersionRow& row, const char* column) {
    for (const auto& v : row.Values)
        if (std::strcmp(v.Column, column) == 0)
            return &v;
    return nullptr;
}

// Binds value (or, with none, the column's missing-value marker) as parameter i.
bool BindValue(SqliteStatement& st, int i, const TColumnDesc& c, const TKindRowValue* value, std::string& error) {
    // A column without an entry and an entry with a null Value end up the same: text is null and
    // the marker is bound.
    const char* text = value ? value->Value : nullptr;
    switch (c.Type) {
    case TColumnType::Integer: {
        int64_t v = -2147483647;
        if (text) {
            auto [p, ec] = std::from_chars(text, text + std::strlen(text), v);
            // The whole text must be a number: "19" binds 19, while "19a" parses but leaves p at
            // the 'a' and is refused.
            if (ec != std::errc() || *p) {
                error = std::string("ikke et heltal for ") + c.Name + ": " + text;
                return false;
            }
        }
        st.BindInt64(i, v);
        return true;
    }
    case TColumnType::Double: {
        double v = -1e125;
        if (text) {
            auto [p, ec] = std::from_chars(text, text + std::strlen(text), v);
            if (ec != std::errc() || *p) {
                error = std::string("ikke et tal for ") + c.Name + ": " + text;
                return false;
            }
        }
        st.BindDouble(i, v);
        return true;
    }
    // Dates and timestamps are bound as the catalogue writes them, with no check of their form;
    // 1901-01-01 marks a missing one.
    case TColumnType::Date:
        st.BindText(i, text ? text : "1901-01-01");
        return true;
    case TColumnType::Timestamp:
        st.BindText(i, text ? text : "1901-01-01 00:00:00");
        return true;
    case TColumnType::Char:
    case TColumnType::Memo:
        st.BindText(i, text ? text : "");
        return true;
    }
    return false;
}

// The insert names no columns, so the parameters must follow the order in which the table was
// created, which is the order of l.Columns.
bool InsertRow(SqliteDatabase& db, const TTableLayout& l, const TKindVersionRow& row, std::string& error) {
    std::string sql = std::string("insert into ") + l.Name + " values (";
    // Three columns give "values (?,?,?)".
    for (size_t i = 0; i < l.Columns.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    // The binding loop below asks by layout column, so a misspelt name in the row would pass
    // unnoticed and its column would get the marker. This check turns that into an error.
    for (const auto& v : row.Values) {
        bool known = false;
        for (const auto& c : l.Columns)
            known = known || std::strcmp(c.Name, v.Column) == 0;
        if (!known) {
            error = std::string(l.Name) + " har ingen kolonne " + v.Column;
            return false;
        }
    }
    SqliteStatement st(db, sql);
    // SQLite numbers parameters from 1, hence i + 1.
    for (size_t i = 0; i < l.Columns.size(); ++i)
        if (!BindValue(st, int(i + 1), l.Columns[i], FindValue(row, l.Columns[i].Name), error))
            return false;
    st.Step();
    return true;
}

// Tables come before rows because the rows go into them. An early false leaves the transaction
// uncommitted; the caller then closes the database and deletes the file.
bool Fill(SqliteDatabase& db, const TDatabaseKind& kind, TSchemaGeneration gen,
          const std::vector<const TKindVersionRow*>& rows, std::string& error) {
    db.Exec("begin");
    for (ODBCTableNo t : DatabaseTables(kind, gen)) {
        const TTableLayout* l = FindTableLayout(gen, t);
        db.Exec(CreateTableText(*l, TSqlDialect::Other));
        // A null text means the table has no index to create.
        if (const char* index = CreateIndexText(*l))
            db.Exec(index);
    }
    for (const TKindVersionRow* row : rows)
        if (!InsertRow(db, *FindTableLayout(gen, row->Table), *row, error))
            return false;
    db.Exec("commit");
    return true;
}

// The result is either a literal or buf itself, so a text with a width lasts until buf is written
// again. A Char of width 18 gives "char(18)".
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
        error = file.string() + " findes allerede";
        return false;
    }
    // A version row of another generation would mark the database as what it is not.
    const std::optional<std::vector<const TKindVersionRow*>> rows = VersionRows(kind, gen);
    // No list and an empty list differ: no list refuses the generation before a file is touched,
    // an empty one makes a database without version rows.
    if (!rows) {
        error = std::string("kataloget giver ingen strukturversion af ") + kind.Name + " i generation " +
                std::to_string(static_cast<int>(gen));
        return false;
    }
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    // A temporary file left by an interrupted run would bring its old tables along; a missing one
    // is no error here.
    std::filesystem::remove(tmp, ec);
    bool ok;
    try {
        // Closed at the end of the block: only a closed file is renamed into place.
        SqliteDatabase db(tmp, SqliteOpenMode::Create, BusyTimeoutMs);
        ok = Fill(db, kind, gen, *rows, error);
    } catch (const SqliteError& e) {
        error = "kan ikke oprette " + file.string() + ": " + SqliteFileFailure(e, file);
        ok = false;
    }
    if (ok) {
        std::filesystem::rename(tmp, file, ec);
        if (ec) {
            error = "kan ikke omdøbe " + tmp.string() + " til " + file.string() + ": " +
                    FileErrorReason(ec.value());
            ok = false;
        }
    }
    // Reached by a refused row, an SQLite failure and a failed rename alike. The reason is already
    // text in error, so ec can be reused.
    if (!ok)
        std::filesystem::remove(tmp, ec);
    return ok;
}

void WriteGenerationListing(TSchemaGeneration gen, std::ostream& out) {
    char buf[32];
    for (ODBCTableNo t : GenerationTables(gen)) {
        const TTableLayout* l = FindTableLayout(gen, t);
        for (const auto& c : l->Columns)
            out << unsigned(t) << '\t' << l->Name << '\t' << l->RecordSize << '\t' << c.Name << '\t'
                << c.Offset << '\t' << TypeText(c, buf, sizeof buf) << '\n';
    }
}

} // namespace kv
