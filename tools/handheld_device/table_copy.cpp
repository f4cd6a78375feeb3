// The listed tables of one SQLite file copied whole into a new one, replaced in one rename.
#include "tools/handheld_device/table_copy.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kv::handheld {

namespace fs = std::filesystem;
using namespace kv::device;

namespace {

constexpr int BusyTimeoutMs = 10000;

// Splits a list separated by ".." and drops repeats without regard to case:
// "Orders..Lines..orders" gives Orders and Lines. An empty name, as in "..Orders" or
// "Orders....Lines", refuses the whole list, while a single ".." at the end is accepted.
std::optional<std::vector<std::string>> ListedTables(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t end = list.find("..");
        const std::string_view name = list.substr(0, end);
        if (name.empty())
            return std::nullopt;
        bool known = false;
        for (const std::string& n : names)
            known = known || AnsiSameText(n, name);
        if (!known)
            names.emplace_back(name);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 2);
    }
    if (names.empty())
        return std::nullopt;
    return names;
}

// Needed because a table name cannot be bound as a parameter. Quotes inside are doubled: a"b
// becomes "a""b".
std::string Quoted(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct TableSchema {
    std::string name;
    std::vector<std::string> statements; // the table's CREATE, then its indexes'
};

std::optional<TableSchema> SchemaOf(SqliteDatabase& db, const std::string& listed) {
    SqliteStatement table(db, "SELECT name, sql FROM src.sqlite_master WHERE type = 'table' AND name = ?1 "
                              "COLLATE NOCASE ORDER BY name");
    table.BindText(1, listed);
    if (!table.Step())
        return std::nullopt;
    // The name is kept as the database spells it, not as the list does, because the index query
    // below compares it exactly.
    TableSchema schema{std::string(table.ColumnText(0)), {std::string(table.ColumnText(1))}};
    // Indexes without SQL text are those SQLite makes itself for UNIQUE and PRIMARY KEY; they come
    // back with the table's own CREATE.
    SqliteStatement indexes(db, "SELECT sql FROM src.sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                "AND sql IS NOT NULL ORDER BY name");
    indexes.BindText(1, schema.name);
    while (indexes.Step())
        schema.statements.emplace_back(indexes.ColumnText(0));
    return schema;
}

// Names the file in which the copy is built and removes it on every way out. It lies beside the
// target so that the final rename stays within one file system. For the target "a.db" and process
// 42 it is ".a.db.new42". After a successful rename the destructor finds nothing left to remove.
class TemporaryDatabaseFile {
public:
    explicit TemporaryDatabaseFile(const fs::path& target)
        : path_(target.parent_path() /
                ("." + target.filename().string() + ".new" + std::to_string(::getpid()))) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    ~TemporaryDatabaseFile() {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(path_.string() + "-journal", ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

HRESULT Copy(const fs::path& source, const fs::path& target, const std::vector<std::string>& tables) {
    TemporaryDatabaseFile temp(target);
    {
        // The block ends the connection before the rename, so the file is complete and closed when
        // it takes the target's name.
        std::optional<SqliteDatabase> db;
        try {
            db.emplace(temp.Path(), SqliteOpenMode::Create, BusyTimeoutMs);
        } catch (const SqliteError&) {
            return E_AccessDenied;
        }
        SqliteStatement attach(*db, "ATTACH DATABASE ?1 AS src");
        attach.BindText(1, source.string());
        attach.Step();
        // All schemas are collected before anything is copied, so one missing table ends the call
        // before any rows are moved.
        std::vector<TableSchema> schemas;
        for (const std::string& listed : tables) {
            auto schema = SchemaOf(*db, listed);
            if (!schema)
                return DB_E_NoTable;
            schemas.push_back(std::move(*schema));
        }
        // One transaction for all tables: the new file is committed once, not after every
        // statement.
        db->Exec("BEGIN");
        for (const TableSchema& schema : schemas) {
            // The stored CREATE text names no database, so the table is made in main, the new
            // file, and not in src.
            db->Exec(schema.statements.front());
            db->Exec("INSERT INTO main." + Quoted(schema.name) + " SELECT * FROM src." + Quoted(schema.name));
            // Indexes follow the rows, so each is built once over the full table instead of being
            // updated for every row.
            for (std::size_t i = 1; i < schema.statements.size(); ++i)
                db->Exec(schema.statements[i]);
        }
        db->Exec("COMMIT");
        db->Exec("DETACH DATABASE src");
    }
    std::error_code ec;
    // The rename replaces an existing target in one step: whoever opens it gets the old file or
    // the whole new one, never a part.
    fs::rename(temp.Path(), target, ec);
    return ec ? E_AccessDenied : S_Ok;
}

} // namespace

HRESULT CopyListedTables(const fs::path& source, const fs::path& target, std::string_view tableList,
                         bool overwrite) {
    const auto tables = ListedTables(tableList);
    if (!tables || source.empty() || target.empty())
        return E_InvalidArg;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec) || !fs::is_directory(target.parent_path(), ec))
        return E_FileNotFound;
    const auto targetStatus = fs::status(target, ec);
    if (fs::exists(targetStatus)) {
        // Tested here because the rename would replace a read-only file too, needing only a
        // writable folder. It comes before the overwrite test, so such a target gives
        // E_AccessDenied whatever overwrite says.
        if (!fs::is_regular_file(targetStatus) || IsReadOnlyFile(target))
            return E_AccessDenied;
        if (!overwrite)
            return E_FileExists;
    }
    try {
        return Copy(source, target, *tables);
    } catch (...) {
        // A source that is no database, a full disk: target stays as it was.
        return E_Fail;
    }
}

} // namespace kv::handheld
