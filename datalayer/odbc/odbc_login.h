// The user and password with which the suite's connections log on to their data sources.
//
// The user is a setting, "admin" by default. A password is sent only when a per-user file that
// only its owner may read sets one: SQLite needs none, and a PostgreSQL server uses its own
// authentication (~/.pgpass or peer), which a password in the connect string would override.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

inline constexpr const char* DefaultODBCUserName = "admin";

struct TODBCLogin {
    std::string userName = DefaultODBCUserName;
    std::string password; // empty: none is sent
};

// $XDG_CONFIG_HOME/QV/odbc_password, $XDG_CONFIG_HOME defaulting to ~/.config.
std::filesystem::path DefaultODBCPasswordFile();

// The default login with the password from the file's first line (Windows-1252, CR LF or LF).
// A file that is missing, is not a regular file, belongs to another user or may be read or
// written by group or others sets no password; problem then says why (empty when the file is
// simply missing).
TODBCLogin ReadODBCLogin(const std::filesystem::path& passwordFile, std::string* problem = nullptr);

} // namespace kv
