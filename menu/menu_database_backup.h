// The menu database in a backup and a restore. A menu database in a file goes with the backup
// folder that holds it; one on a server goes into korvanew.zip as a copy of its tables (a SQLite
// file of the menu database's kind) and comes back from that copy. A restore never takes the
// lock register's rows from the backup: the menu database keeps the locks of the moment of the
// restore.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kv {

class ODBCdbCl;
class TODBCLayer;
class TODBCTransaction;

// The archive in korvanew.zip that holds the server's copy, and the copy's name in it.
inline constexpr const char* ServerCopyArchiveName = "menudb_server.zip";
inline constexpr const char* ServerCopyFileName = "menudb.mdb";

// The menu database's connect string as the menu connects with it, with the login of the
// password file: the one the data layer's hook gives from the suite's settings, or else the
// "menudb" data source's. fromSettings, when given, tells whether the hook gave it.
std::string MenuDatabaseConnectString(bool* fromSettings = nullptr);

// The file of the configuration's menu database; empty when the menu database is on a server
// (its connect string names no SQLite file).
std::filesystem::path MenuDatabaseFile();

// Every table and row of the menu database on the server, written into the new SQLite file
// copy. False with the reason in error.
bool CopyServerMenuDatabase(const std::filesystem::path& copy, std::string& error);

// The restored copy of the menu database file gets the lock register's rows of the menu
// database now in place of the backup's. The copy keeps its file time, so that the restore asks
// about a newer file on disk as before. False, with the copy unchanged, with the reason in error.
bool KeepLocksOfNow(const std::filesystem::path& restoredCopy, std::string& error);

// The menu database on the server given the rows of a copy, every table but the lock register,
// in one transaction: nothing on the server changes until Commit.
class TServerMenuDatabaseRestore {
public:
    TServerMenuDatabaseRestore();
    // Rolls back unless committed.
    ~TServerMenuDatabaseRestore();
    TServerMenuDatabaseRestore(const TServerMenuDatabaseRestore&) = delete;
    TServerMenuDatabaseRestore& operator=(const TServerMenuDatabaseRestore&) = delete;

    // False, with nothing changed, with the reason in error.
    bool Load(const std::filesystem::path& copy, std::string& error);
    bool Commit(std::string& error);

private:
    std::unique_ptr<TODBCLayer> layer_;
    std::unique_ptr<ODBCdbCl> server_;
    std::unique_ptr<TODBCTransaction> group_;
};

} // namespace kv
