// Databases of a kind on a database server (PostgreSQL): their tables made there through the
// suite's own data layer, and the rows of an existing database copied in.
#pragma once

#include "datalayer/catalogue/database_kinds.h"

#include <filesystem>
#include <string>

namespace kv {

// Creates the kind's tables on the server with the structure-version rows a new database of the
// kind gets (those of CreateSchemaDatabase), through a new file in scratch that is removed after.
bool CreateServerDatabase(const TDatabaseKind& kind, const std::filesystem::path& scratch,
                          const std::string& serverConnect, std::string& error);

// Moves the menu database of the base folder (the one its sealed CONFIG.INI names for "menudb")
// onto the server: tables and rows as CopyDatabase, then CONFIG.INI names the server for
// "menudb", makes the installation a multi-user one (flerbruger=J) and is sealed anew, and the
// old file is renamed to <name>.flyttet-til-server, so that nothing takes it for the menu
// database. A connect string that holds a password is refused (CONFIG.INI keeps no secret: the
// server's own authentication, ~/.pgpass or peer, gives it), and so is one that names no user
// (the suite would send "admin").
bool MoveMenuDatabaseToServer(const std::filesystem::path& base, const std::string& serverConnect,
                              std::string& error);

} // namespace kv
