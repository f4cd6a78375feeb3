// The user and password with which the suite's connections log on to their data sources.
//
// The user and the password are settings: their defaults are the values the suite has always
// shipped, and a per-user file that only its owner may read replaces the password (SQLite needs
// none; a PostgreSQL server uses its own authentication).
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The shipped defaults, which the Access data sources were set up with.
inline constexpr const char* DefaultODBCUserName = "admin";
inline constexpr const char* DefaultODBCPassword = "QW4GATE";

struct TODBCLogin {
    std::string userName = DefaultODBCUserName;
    std::string password = DefaultODBCPassword;
};

// $XDG_CONFIG_HOME/QV/odbc_password, $XDG_CONFIG_HOME defaulting to ~/.config.
std::filesystem::path DefaultODBCPasswordFile();

// The default login with the password from the file's first line (Windows-1252, CR LF or LF).
// A file that is missing, is not a regular file, belongs to another user or may be read or
// written by group or others leaves the default password; problem then says why (empty when the
// file is simply missing).
TODBCLogin ReadODBCLogin(const std::filesystem::path& passwordFile, std::string* problem = nullptr);

} // namespace kv
