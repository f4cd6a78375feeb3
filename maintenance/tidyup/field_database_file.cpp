// Reading a member's file as a field database: its header, then its table of tables.
#include "maintenance/tidyup/field_database_file.h"

#include <fstream>

#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace {

// The first bytes of every SQLite database file.
constexpr char SqliteHeader[] = "SQLite format 3";
// SQLite's primary result codes for a damaged file and for one of another kind.
constexpr int CorruptCode = 11;
constexpr int NotADatabaseCode = 26;

bool StartsAsSqlite(const std::filesystem::path& file) {
    char start[sizeof SqliteHeader] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(start, sizeof start);
    return in.gcount() == static_cast<std::streamsize>(sizeof start) &&
           std::string(start, sizeof start) == std::string(SqliteHeader, sizeof SqliteHeader);
}

} // namespace

std::optional<std::string> FieldDatabaseFault(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code error;
    if (std::filesystem::file_size(file, error) == 0 && !error)
        return Format(Translate("¤0 %0:s er tom"), {name});
    if (!StartsAsSqlite(file))
        return Format(Translate("¤0 %0:s er ikke en database"), {name});
    try {
        SqliteDatabase db(file, SqliteOpenMode::ReadOnly, 1000);
        SqliteStatement tables(db, "select count(*) from sqlite_master where type = 'table' and "
                                   "upper(name) = 'M_ADMEJDDATA'");
        if (!tables.Step() || tables.ColumnInt64(0) == 0)
            return Format(Translate("¤0 %0:s er ikke en markdatabase: tabellen M_ADMEJDDATA mangler"),
                          {name});
    } catch (const SqliteError& e) {
        if (e.PrimaryCode() == CorruptCode)
            return Format(Translate("¤0 %0:s er beskadiget"), {name});
        if (e.PrimaryCode() == NotADatabaseCode)
            return Format(Translate("¤0 %0:s er ikke en database"), {name});
        return Format(Translate("¤0 %0:s kan ikke læses som database: %1:s"), {name, std::string(e.what())});
    }
    return std::nullopt;
}

} // namespace kv
