// The user list's operations on the users' settings files beside those of the sign-on: a new
// user's file copied from another user's, a user's file deleted, the setups' owner rewritten in
// the working settings database, and the users of the users' folder.
#pragma once

#include <string>
#include <vector>

#include "framework/core/me_records.h"

namespace kv {

// Initials are Windows-1252 bytes as in the user record; a failure gives false with the reason in
// error. The copy never replaces an existing file.
bool CopyUserDatabase(const std::string& sourceInitials, const std::string& newInitials, std::string& error);
bool DeleteUserDatabase(const std::string& initials, std::string& error);
// Whether the user has a settings file.
bool UserDatabaseExists(const std::string& initials);

// The setups of oldInitials (empty: the template's, stored without initials) get newInitials.
bool RenameSetupsUser(const std::string& newInitials, const std::string& oldInitials);

// The initials (UTF-8, upper-cased) of every "brug_*.mdb" file of the users' folder, in the
// folder's order; hidden files are left out.
std::vector<std::string> ListUserInitials();

} // namespace kv
