// A kind's tables on a database server, with the rows of an existing database.
#include "tools/kvschema/server_database.h"

#include "datalayer/general/crc32_seal.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "datalayer/schemadatabase/database_copy.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"

#include <exception>
#include <optional>
#include <system_error>

namespace kv {

namespace {

bool HoldsPassword(const std::string& connect) {
    return MaskConnectStringSecrets(connect) != connect;
}

// The old menu database file under a name nothing takes for a menu database; a name in use is
// not taken over.
bool PutAside(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n < 100; ++n) {
        std::filesystem::path aside = file;
        aside += ".flyttet-til-server" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (std::filesystem::exists(aside, ec))
            continue;
        std::filesystem::rename(file, aside, ec);
        if (!ec)
            return true;
        error = "the menu database is on the server, but " + file.string() +
                " could not be renamed: " + ec.message();
        return false;
    }
    error = "the menu database is on the server, but " + file.string() +
            " could not be renamed: every name is taken";
    return false;
}

} // namespace

bool CreateServerDatabase(const TDatabaseKind& kind, const std::filesystem::path& scratch,
                          const std::string& serverConnect, std::string& error) {
    const std::filesystem::path file = scratch / (std::string(kind.Name) + ".mdb");
    if (!CreateSchemaDatabase(kind, TSchemaGeneration::Gen6, file, error))
        return false;
    const bool ok = CopyDatabase(kind, SQLiteConnectString(file), serverConnect, error);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return ok;
}

bool MoveMenuDatabaseToServer(const std::filesystem::path& base, const std::string& serverConnect,
                              std::string& error) {
    if (HoldsPassword(serverConnect)) {
        error = "the connect string holds a password, which CONFIG.INI would keep in clear: give it in "
                "~/.pgpass (or let the server know the user by peer authentication)";
        return false;
    }
    // The suite adds UID=admin to a connect string that names no user.
    if (AnsiUpperCase(serverConnect).find("UID=") == std::string::npos) {
        error = "the connect string names no user: give the server's user with Uid=";
        return false;
    }
    const std::string ini = (base / "CONFIG.INI").string();
    // Sealing anew a file someone else changed would make his change look like ours.
    try {
        if (!IniSealOk(ini)) {
            error = ini + " is missing or its seal does not match its text";
            return false;
        }
    } catch (const EInOutError& e) {
        error = e.Message();
        return false;
    }
    TIniFile config(base / "CONFIG.INI");
    const std::string source = config.ReadString("ODBCConnectStrings", "menudb", "");
    if (source.empty()) {
        error = ini + " names no menu database (section ODBCConnectStrings, menudb)";
        return false;
    }
    if (!CopyDatabase(*FindDatabaseKind("menudb"), source, serverConnect, error))
        return false;
    try {
        config.WriteString("ODBCConnectStrings", "menudb", serverConnect);
        // A menu database on a server is shared: the lock register keeps the advisers apart only
        // in a multi-user installation.
        config.WriteString("SETUP", "flerbruger", "J");
    } catch (const std::exception& e) {
        error = "the menu database is on the server, but " + ini + " could not be written: " + e.what();
        return false;
    }
    if (!WriteIniSeal(ini)) {
        error = "the menu database is on the server, but " + ini + " could not be sealed";
        return false;
    }
    // The old file would be taken for the menu database by a backup, a restore or a person.
    const std::optional<TSQLiteConnectTarget> file = SQLiteConnectTarget(source);
    std::error_code ec;
    return !file || !std::filesystem::exists(file->File, ec) || PutAside(file->File, error);
}

} // namespace kv
