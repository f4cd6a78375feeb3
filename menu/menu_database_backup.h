// The menu database in a backup and a restore: a menu database in a file goes with the backup
// folder that holds it. A restore never takes the lock register's rows from the backup: the menu
// database keeps the locks of the moment of the restore.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The file of the configuration's menu database; empty when the menu database is on a server
// (its connect string names no SQLite file).
std::filesystem::path MenuDatabaseFile();

// The restored copy of the menu database file gets the lock register's rows of the menu
// database now in place of the backup's. The copy keeps its file time, so that the restore asks
// about a newer file on disk as before. False, with the copy unchanged, with the reason in error.
bool KeepLocksOfNow(const std::filesystem::path& restoredCopy, std::string& error);

} // namespace kv
