/*
 * Raises the menu database to structure version 2 by adding three columns to the member table and
 * recording the version. RunHubconv reads the recorded version, stops if nothing is to be done,
 * copies the database file when the connection names one, and lets Upgrade make the changes in one
 * transaction. A failed upgrade is undone twice for a file database: the transaction rolls back,
 * then the copy is put back once the connection is closed. TKonvParameter turns the command line
 * into the option fields before that work starts.
 */
#include "menudb/hubconv/hubconv.h"

#include <filesystem>
#include <optional>
#include <unistd.h>

#include "datalayer/connectstring/small_parser.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "menudb/console/console_frame.h"
#include "menudb/console/console_output.h"
#include "platform/win_path.h"

namespace kv {

namespace {

const char* const HubconvUsage = "hubconv [-aho] [-l <logfile>]\r\n"
                                 " -a : Tilfoej til logfil (Kraever -l option)\r\n"
                                 " -h : (Denne) hjaelp\r\n"
                                 " -o : Skriv fejlmeddelelse til skaerm\r\n"
                                 " -l : Skriv fejlmeddelelse til fil <logfile>";

// A database at this version or above is left alone; Upgrade writes this number as the new version
// row.
constexpr int TargetVersion = 2;

struct TNewColumn {
    const char* Column;
    const char* Value;
    const char* Type; // the other dialect's; Access writes CHAR(n) and LONG
};

// Value is SQL text pasted into an UPDATE, so a character value carries its own quotes: "' '"
// stores one space.
const TNewColumn Version2Columns[] = {
    {"MED_KREDS_NR", "' '", "char(3)"},
    {"MED_PLAN_NR", "-2147483647", "integer"},
    {"MED_OKON_NR", "' '", "char(5)"},
};

// The highest version recorded; -1 without a row or on any error (a missing table included).
int32_t ReadMenuVersion(ODBCdbCl& db) {
    // A database without the version table is an expected starting point, so its failed query must
    // not show up as an error.
    TQuietODBCErrors quiet(db.Layer());
    int32_t value = 0;
    TDynSQL query("MENUDB_VERSION", db);
    query.AddColumn("VER_ADMVERSION", &value, 'I');
    int32_t highest = -1;
    bool any = false;
    // 0 and 1 are ODBC's success and success with info; another code, such as 100 for no more
    // data, ends the loop. The body reads value straight after Execute, so a successful Execute
    // must already have delivered the first row.
    for (RETCODE rc = query.Execute("select VER_ADMVERSION from MENUDB_VERSION"); rc == 0 || rc == 1;
         rc = query.Fetch()) {
        // The table may hold several rows: after an upgrade from version 1 it has 1 and 2, and 2
        // is returned. The any flag lets the first row count whatever its value.
        if (!any || value > highest)
            highest = value;
        any = true;
    }
    return any ? highest : -1;
}

void Execute(ODBCdbCl& db, const std::string& sql) {
    ODBCSTMT stmt(db);
    stmt.SQLExecDirect(sql);
}

// The column added and given its value in every row; false after its error line.
bool AddColumn(ODBCdbCl& db, const std::string& table, const TNewColumn& column) {
    ODBCSTMT stmt(db);
    if (!stmt.Succeeded() && stmt.StatementHandle() == nullptr) {
        ShowFejl(Translate("¤0 Kunne ikke åbne ODBC-markør til databasen"));
        return false;
    }
    bool ok = false;
    {
        // The inner block ends the quiet before ShowFejl is called, so a failed step gives the one
        // line naming the table.
        TQuietODBCErrors quiet(db.Layer());
        RETCODE rc = stmt.SQLExecDirect("ALTER TABLE " + table + " ADD COLUMN " + column.Column + " " +
                                        (db.IsAccess() ? std::string(column.Type) : column.Type) + ";");
        if (rc == 0 || rc == 1) {
            // The new column has no default and is NULL in the existing rows until this statement
            // fills it, for example with -2147483647 in MED_PLAN_NR.
            rc = stmt.SQLExecDirect("UPDATE " + table + " SET " + column.Column + " = " + column.Value + ";");
            ok = rc == 0 || rc == 1;
        }
    }
    if (!ok)
        ShowFejl(Format(Translate("¤0 Kunne ikke udvide %s"), {table}));
    return ok;
}

// False when a step failed; the changes are then rolled back.
bool Upgrade(ODBCdbCl& db, int32_t version) {
    TODBCTransaction transaction(db);
    // Both -1 and 0 come here. Setting version to 1 lets the next step run in the same pass, so an
    // old database goes straight to 2.
    if (version <= 0) {
        Execute(db, "create table MENUDB_VERSION (VER_ADMVERSION integer);");
        version = 1;
    }
    if (version == 1) {
        // The version row is written after the columns, so a version 2 row stands for a table that
        // has all three. The first column that fails returns without Commit.
        for (const TNewColumn& column : Version2Columns) {
            if (!AddColumn(db, "MENUDB_MEDLEM", column))
                return false;
        }
        // Adds a row instead of changing the old one, which is why ReadMenuVersion looks for the
        // highest.
        Execute(db, "insert into MENUDB_VERSION values (" + std::to_string(TargetVersion) + ")");
    }
    // Interrupted, the upgrade is rolled back whole.
    StopIfAskedToEnd();
    // A commit that fails counts as a failed upgrade, and RunHubconv then restores the file.
    return transaction.Commit();
}

// The backup put back over the database in one replace, so the database is never missing.
void RestoreMenuBackup(const std::string& backup, const std::string& database) {
    if (!SafeCopyFile(backup, database, false))
        FejlFmt("Kunne ikke omdøbe den orginale bakfil %s til %s.", {backup, database}, true);
}

// True when nothing is left at the path. symlink_status looks at a link itself, so a dangling link
// is found and removed too, and its target is not touched. unlink does not remove a directory, so
// a directory there gives false.
bool RemoveOldBackup(const std::string& backup) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(backup, ec)))
        return true;
    return ::unlink(backup.c_str()) == 0;
}

} // namespace

TKonvParameter::TKonvParameter() : TParameter(1, HubconvUsage) {}

// Returns the slot of the value the option needs, or 0 for none. 'l' returns 1, the slot
// HandleValue stores in LogFile. pos is moved past the letter, so letters can be joined as in
// "-ao".
int TKonvParameter::HandleOption(const std::string& arg, size_t& pos) {
    char letter = arg[pos++];
    switch (letter) {
    case 'a':
        AppendOption = true;
        return 0;
    case 'h':
        Error(mkInformation, true, HubconvUsage);
        return 0;
    case 'o':
        ConsoleOption = true;
        return 0;
    case 'l':
        // A flag is needed because the value arrives later through HandleValue, so LogFile says
        // nothing about it here.
        if (logOptionSeen_) {
            Error(mkParameterError, true, "Filparameter angivet mere end en gang");
            return 0;
        }
        logOptionSeen_ = true;
        return 1;
    default:
        Error(mkParameterError, true, "Ulovlig parameter");
        return 0;
    }
}

void TKonvParameter::HandleValue(int slot, const std::string& value) {
    if (slot == 1)
        LogFile = value;
}

void RunHubconv() {
    TConsoleState& state = ConsoleState();
    const std::string password = MenuDatabasePassword();
    // Optional so that the connection can be closed with reset before the database file is
    // replaced.
    std::optional<ODBCdbCl> db;
    db.emplace("menudb", "admin", password);
    if (!db->Succeeded()) {
        FejlFmt("Kunne ikke åbne ODBC-forbindelse til menudb.", {}, true);
        return;
    }
    int32_t version = ReadMenuVersion(*db);
    // Leaves before the backup code, so a database that is already new enough, 3 included, gets no
    // backup file.
    if (version >= TargetVersion)
        return;

    std::string connect;
    GetODBCConnectString(connect, "menudb", "admin", password);
    const std::string database = dbqFromConnectString(connect);
    std::string backup;
    // A database server has no file to copy: its transaction alone keeps it whole.
    if (!database.empty()) {
        // Asked before the backup is touched, so a refused run leaves an earlier backup as it was.
        if (RefuseReadOnlyMenuDatabase(database))
            return;
        backup = ResolvePath(GetArbejdDir() + "menu/menubak.mdb").string();
        const char* const backupError = "bakfil (%s) kunne ikke laves.";
        state.ErrText = Format(backupError, {backup});
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(backup).parent_path(), ec);
        // The old backup goes first, and the copy is tried only if that worked. Failure in either
        // ends the run before Upgrade, with the database unchanged.
        if (!RemoveOldBackup(backup) || !SafeCopyFile(database, backup, false)) {
            FejlFmt(backupError, {backup}, true);
            state.ErrText.clear();
            return;
        }
        state.ErrText.clear();
    }

    bool upgraded = false;
    try {
        upgraded = Upgrade(*db, version);
    } catch (...) {
        // Upgrade's transaction has already been unwound here, so the order is roll back, close,
        // replace the file, and then pass the error on.
        db.reset();
        if (!backup.empty())
            RestoreMenuBackup(backup, database);
        throw;
    }
    // The connection is closed before the file may be replaced. After a successful upgrade the
    // backup stays on disk.
    db.reset();
    if (!upgraded && !backup.empty())
        RestoreMenuBackup(backup, database);
}

} // namespace kv
