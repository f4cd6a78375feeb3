// The users' settings databases: "brug_<initials>.mdb" in the users' folder is copied over the
// working settings database admin\opsdb.mdb at sign-on, and the user's record read from it.
#pragma once

#include <string>

#include "framework/core/me_records.h"

namespace kv {

// Initials that may name a file: 1 to 3 letters or digits.
bool ValidUserInitials(const std::string& initials);
// Suite paths of the user's own file and of the working database.
std::string UserDatabaseName(const std::string& initials);
std::string WorkingSettingsDatabaseName();

// Copies the user's file over the working database (through a temporary file and a rename).
// False with the reason in error.
bool LoadUserDatabase(const std::string& initials, std::string& error);
// The first OPSDB_BRUGER row of the working database. A row whose initials are not those of the
// file name gets the file's initials, and message the inconsistency text. False when the
// database cannot be opened or holds no user row.
bool ReadUserRecord(TMEBruger& rec, const std::string& fileInitials, std::string& message);

} // namespace kv
