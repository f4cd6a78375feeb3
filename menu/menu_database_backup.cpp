// The menu database in a backup and a restore.
#include "menu/menu_database_backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "datalayer/schemadatabase/database_copy.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

const TDatabaseKind& MenuDatabaseKind() {
    return *FindDatabaseKind("menudb");
}

// A connection of its own, its failures collected rather than shown.
struct TOwnConnection {
    // Errors are switched off on the layer before connecting, so a failed connect does not raise;
    // the caller has to ask db.Succeeded(). The flag belongs to the layer, which is why each
    // connection here is given a layer of its own, and that layer must outlive it.
    explicit TOwnConnection(TODBCLayer& layer, const std::string& connect)
        : db(ODBCdbCl::Unconnected{}, layer) {
        layer.RaiseODBCErrors = false;
        db.DriverConnect(connect);
    }
    ODBCdbCl db;
};

bool DeleteAllRows(ODBCdbCl& db, ODBCTableNo table, TCollectedBoxes& boxes, std::string& error) {
    const RETCODE rc = ODBCSTMT(db).SQLExecDirect(std::string("DELETE FROM ") +
                                                  FindTableLayout(TSchemaGeneration::Gen6, table)->Name);
    // A DELETE that finds no rows may answer "no data"; an already empty table is as good as an
    // emptied one.
    if (ODBCSucceeded(rc) || rc == ODBCNoDataFound)
        return true;
    error = boxes.Take();
    return false;
}

} // namespace

std::string MenuDatabaseConnectString(bool* fromSettings) {
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    TODBCLayer& layer = ODBCLayer();
    std::optional<std::string> connect;
    // The hook may be unset or may answer nothing; both lead to the data source "menudb" and to
    // false in fromSettings.
    if (layer.GetODBCConnectString)
        connect = layer.GetODBCConnectString("menudb", login.userName, login.password);
    if (fromSettings)
        *fromSettings = connect.has_value();
    return connect ? *connect : WithLogin("DSN=menudb", login.userName, login.password);
}

fs::path MenuDatabaseFile() {
    const std::optional<TSQLiteConnectTarget> target = SQLiteConnectTarget(MenuDatabaseConnectString());
    return target ? target->File : fs::path();
}

bool CopyServerMenuDatabase(const fs::path& copy, std::string& error) {
    return CopyDatabase(MenuDatabaseKind(), MenuDatabaseConnectString(), SQLiteConnectString(copy, false),
                        error);
}

bool KeepLocksOfNow(const fs::path& restoredCopy, std::string& error) {
    struct stat before {};
    // Taken before the copy is opened for writing, since these are the file times put back at the
    // end.
    if (::stat(restoredCopy.c_str(), &before) != 0) {
        error = restoredCopy.string() + " findes ikke";
        return false;
    }
    {
        TCollectedBoxes boxes;
        TODBCLayer liveLayer, copyLayer;
        TOwnConnection live(liveLayer, MenuDatabaseConnectString());
        TOwnConnection copy(copyLayer, SQLiteConnectString(restoredCopy));
        if (!live.db.Succeeded() || !copy.db.Succeeded()) {
            error = boxes.Take();
            return false;
        }
        // Deleting and refilling the lock rows is one transaction on the copy: a return before
        // Commit leaves the backup's rows in place.
        TODBCTransaction group(copy.db);
        if (!DeleteAllRows(copy.db, MENUDB_ADGANG, boxes, error) ||
            !CopyTableRows(live.db, copy.db, MENUDB_ADGANG, boxes, error))
            return false;
        if (!group.Commit()) {
            error = group.FailureText();
            return false;
        }
    }
    // utimensat expects the access time first, then the modification time.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, restoredCopy.c_str(), times, 0);
    return true;
}

TServerMenuDatabaseRestore::TServerMenuDatabaseRestore() : layer_(std::make_unique<TODBCLayer>()) {}

// The transaction works on the connection, so it ends first; the layer, declared first, goes last.
TServerMenuDatabaseRestore::~TServerMenuDatabaseRestore() {
    group_.reset();
    server_.reset();
}

// Replaces the server's rows table by table inside a transaction that is left open on success. The
// server connection is kept in a member for that reason, while the connection to the copy is
// needed only during the call. The caller must go on to Commit, or the destructor rolls everything
// back.
bool TServerMenuDatabaseRestore::Load(const fs::path& copy, std::string& error) {
    TCollectedBoxes boxes;
    layer_->RaiseODBCErrors = false;
    server_ = std::make_unique<ODBCdbCl>(ODBCdbCl::Unconnected{}, *layer_);
    server_->DriverConnect(MenuDatabaseConnectString());
    TODBCLayer copyLayer;
    TOwnConnection source(copyLayer, SQLiteConnectString(copy));
    if (!server_->Succeeded() || !source.db.Succeeded()) {
        error = boxes.Take();
        return false;
    }
    group_ = std::make_unique<TODBCTransaction>(*server_);
    // Without a real transaction the deletes below would take effect at once and could not be
    // undone.
    if (!group_->Active()) {
        error = "serveren holder ingen transaktion:\n" + boxes.Take();
        return false;
    }
    for (ODBCTableNo table : DatabaseTables(MenuDatabaseKind(), TSchemaGeneration::Gen6)) {
        // The lock register is neither emptied nor filled, so locks held now survive the restore.
        if (table == MENUDB_ADGANG)
            continue;
        if (!DeleteAllRows(*server_, table, boxes, error) ||
            !CopyTableRows(source.db, *server_, table, boxes, error)) {
            group_.reset(); // rolled back: the server as it was
            return false;
        }
    }
    return true;
}

// Ends the transaction that Load left open. With no such transaction it fails with "intet at
// gemme", and so does a second call, because the group is dropped after the first whether it
// succeeded or not.
bool TServerMenuDatabaseRestore::Commit(std::string& error) {
    const bool ok = group_ && group_->Commit();
    // The reason has to be read before the group is dropped.
    if (!ok)
        error = group_ ? group_->FailureText() : std::string("intet at gemme");
    group_.reset();
    return ok;
}

} // namespace kv
