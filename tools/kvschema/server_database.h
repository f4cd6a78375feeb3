// Databases of a kind on a database server (PostgreSQL): their tables made there through the
// suite's own data layer, and the rows of an existing database copied in.
#pragma once

#include "datalayer/catalogue/database_kinds.h"

#include <filesystem>
#include <string>

namespace kv {

// Creates every table of the kind (generation 6) with its indexes on the server of serverConnect
// and copies into them every row of the same tables of the database of sourceConnect. All in one
// transaction on the server: a table it holds already, or a row it refuses, leaves it as it was.
// Returns false with the reason in error (never the password of a connect string).
bool CopyDatabaseToServer(const TDatabaseKind& kind, const std::string& sourceConnect,
                          const std::string& serverConnect, std::string& error);

// Creates the kind's tables on the server with the structure-version rows a new database of the
// kind gets (those of CreateSchemaDatabase), through a new file in scratch that is removed after.
bool CreateServerDatabase(const TDatabaseKind& kind, const std::filesystem::path& scratch,
                          const std::string& serverConnect, std::string& error);

// Moves the menu database of the base folder (the one its sealed CONFIG.INI names for "menudb")
// onto the server: tables and rows as CopyDatabaseToServer, then CONFIG.INI names the server for
// "menudb", makes the installation a multi-user one (flerbruger=J) and is sealed anew. The old file is left as it was. A connect string that holds a
// password is refused (CONFIG.INI keeps no secret: the server's own authentication, ~/.pgpass or
// peer, gives it), and so is one that names no user (the suite would send "admin").
bool MoveMenuDatabaseToServer(const std::filesystem::path& base, const std::string& serverConnect,
                              std::string& error);

} // namespace kv
