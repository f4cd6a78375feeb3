// The users' settings databases: "brug_<initials>.mdb" in the users' folder is copied over the
// working settings database admin\opsdb.mdb at sign-on, and the user's record read from it.
#pragma once

#include <functional>
#include <string>

#include "framework/core/me_records.h"

namespace kv {

class ODBCdbCl;

// The framework's conversion of stored setups (ConvertSetups): rewrites the setups of module fag
// in the settings database opsdb from format fromVersion towards toVersion (-1 on entry: the
// current format 4), one step at a time; toVersion gives back the format reached. A module
// without setups counts as converted.
using TConvertSetups = std::function<bool(ODBCdbCl& opsdb, int fag, int fromVersion, int& toVersion)>;
// Until the framework installs one, a module without stored setups counts as converted and one
// with setups cannot be.
void SetConvertSetups(TConvertSetups convert);

// Suite paths of the user's own file (initials in Windows-1252, the name in UTF-8) and of the
// working database.
std::string UserDatabaseName(const std::string& initials);
std::string WorkingSettingsDatabaseName();

// Copies the template nybruger.mdb of the users' folder to the user's file; false when the
// user's file exists already or the copy fails.
bool CreateUserDatabase(const std::string& initials, std::string& error);
// Copies the user's file over the working database (through a temporary file and a rename).
// False with the reason in error.
bool LoadUserDatabase(const std::string& initials, std::string& error);
// Copies the working database back over the user's file.
bool SaveUserDatabase(const std::string& initials, std::string& error);
// Rewrites the one OPSDB_BRUGER row of the working database with rec (inserts it when the
// database has none); false when it cannot.
bool UpdateUserRow(const TMEBruger& rec);
// The first OPSDB_BRUGER row of the working database, its stored setups brought to the current
// format (the old menu's setups taken over by the menu) and the working database saved back to
// the user's file. A row whose initials are not those of the file name gets the file's
// initials, as do that user's setups, and message the inconsistency text. False when the
// database cannot be opened, holds no user row, or its setups cannot be upgraded (message then
// holds the upgrade error).
bool ReadUserRecord(TMEBruger& rec, const std::string& fileInitials, std::string& message);

} // namespace kv
