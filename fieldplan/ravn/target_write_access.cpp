// Whether the RAVN target may be written: a SQLite target whose file or folder has no write
// permission is refused before anything is written, by the mode bits, so that a run as root does
// not write into a database its owner has protected. A server refuses a role's writes itself.
#include <array>
#include <filesystem>
#include <string>

#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "platform/file_bytes.h"

namespace kv {

std::string TRavnConversion::TargetReadOnlyReason() {
    ODBCdbCl& target = Target();
    if (target.DBMSName() != "SQLite")
        return "";
    std::array<char, 4097> file{};
    TDynSQL query("target file", target);
    query.AddColumn("file", file.data(), 'C', static_cast<int>(file.size() - 1));
    query.Execute("select file from pragma_database_list where name = 'main'");
    const std::filesystem::path path(file.data());
    if (path.empty())
        return "";
    if (IsReadOnlyFile(path))
        return "RAVN-databasen " + path.string() + " er skrivebeskyttet";
    if (IsReadOnlyFile(path.parent_path()))
        return "Mappen " + path.parent_path().string() + " med RAVN-databasen er skrivebeskyttet";
    return "";
}

} // namespace kv
