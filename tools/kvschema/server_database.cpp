// A kind's tables on a database server, with the rows of an existing database.
#include "tools/kvschema/server_database.h"

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"

#include <exception>
#include <system_error>
#include <utility>
#include <vector>

namespace kv {

namespace {

// The layer's error boxes while it lives, kept as the reason of a failure.
class TCollectedBoxes {
public:
    TCollectedBoxes() {
        MessageHooks().error = [this](const std::string& text) { text_ += (text_.empty() ? "" : "\n") + text; };
    }
    ~TCollectedBoxes() { ResetMessageHooks(); }
    TCollectedBoxes(const TCollectedBoxes&) = delete;
    TCollectedBoxes& operator=(const TCollectedBoxes&) = delete;

    std::string Take() { return std::exchange(text_, {}); }

private:
    std::string text_;
};

bool HoldsPassword(const std::string& connect) {
    return MaskConnectStringSecrets(connect) != connect;
}

} // namespace

bool CopyDatabaseToServer(const TDatabaseKind& kind, const std::string& sourceConnect,
                          const std::string& serverConnect, std::string& error) {
    TCollectedBoxes boxes;
    TODBCLayer layer;
    layer.RaiseODBCErrors = false;
    ODBCdbCl source(ODBCdbCl::Unconnected{}, layer);
    source.DriverConnect(sourceConnect);
    if (!source.Succeeded()) {
        error = "cannot open the database to copy:\n" + boxes.Take();
        return false;
    }
    ODBCdbCl server(ODBCdbCl::Unconnected{}, layer);
    server.DriverConnect(serverConnect);
    if (!server.Succeeded()) {
        error = "cannot reach the server:\n" + boxes.Take();
        return false;
    }
    TODBCTransaction group(server);
    if (!group.Active()) {
        error = "the server holds no transaction:\n" + boxes.Take();
        return false;
    }
    constexpr TSchemaGeneration gen = TSchemaGeneration::Gen6;
    for (ODBCTableNo table : DatabaseTables(kind, gen)) {
        const TTableLayout& layout = *FindTableLayout(gen, table);
        if (!ODBCSucceeded(ODBCSTMT(server).SQLCreateTable(table))) {
            error = std::string("cannot create ") + layout.Name + " on the server (does it hold it already?):\n" +
                    boxes.Take();
            return false;
        }
        // Records are 4-byte aligned structures; the vector's storage is aligned for any of them.
        std::vector<char> rec(static_cast<size_t>(layout.RecordSize), 0);
        ODBCSTMT reader(source);
        ODBCSTMT writer(server);
        bool refused = false;
        const RETCODE read = reader.SQLSelectEach(table, rec.data(), "", [&] {
            refused = !ODBCSucceeded(writer.SQLInsert(table, rec.data()));
            return !refused;
        });
        if (refused) {
            error = std::string("the server refused a row of ") + layout.Name + ":\n" + boxes.Take();
            return false;
        }
        if (read != ODBCNoDataFound) {
            error = std::string("cannot read ") + layout.Name + ":\n" + boxes.Take();
            return false;
        }
    }
    if (!group.Commit()) {
        error = "the server did not commit:\n" + group.FailureText();
        return false;
    }
    return true;
}

bool CreateServerDatabase(const TDatabaseKind& kind, const std::filesystem::path& scratch,
                          const std::string& serverConnect, std::string& error) {
    const std::filesystem::path file = scratch / (std::string(kind.Name) + ".mdb");
    if (!CreateSchemaDatabase(kind, TSchemaGeneration::Gen6, file, error))
        return false;
    const bool ok = CopyDatabaseToServer(kind, SQLiteConnectString(file), serverConnect, error);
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
    if (!CopyDatabaseToServer(*FindDatabaseKind("menudb"), source, serverConnect, error))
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
    return true;
}

} // namespace kv
