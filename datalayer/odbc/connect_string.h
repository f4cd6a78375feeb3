// ODBC connect strings: the SQLite file's form, the login added, and hiding passwords in any text
// shown or logged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// How long a statement waits for a lock another connection holds before it fails: SQLite's busy
// timeout, and PostgreSQL's lock timeout on every connection of the layer.
inline constexpr int DefaultLockTimeoutMs = 10000;

// "DRIVER=SQLite3;Database=<file>;NoCreat=1;Timeout=<ms>;JournalMode=DELETE;StepAPI=0" (NoCreat=0
// when the file may be created). StepAPI=0 makes the driver read a whole result at once, as the
// layer's own connection does, so a query a form keeps open holds no read lock that would make
// another program's write wait. The SQLite driver reads a value up to the next ';' and
// knows no braces, so a file name with any character outside letters, digits and "/._-+~," is
// written as a percent-encoded "file:" URI: no file name can add or change an attribute.
std::string SQLiteConnectString(const std::filesystem::path& file, bool mustExist = true,
                                int busyTimeoutMs = DefaultLockTimeoutMs);

// connect with ";UID=" userName when it names no user, and ";PWD=" password when it names none
// and a password is set (not empty).
std::string WithLogin(std::string connect, const std::string& userName, const std::string& password);

// The text with the value of every PWD= or PASSWORD= attribute (any case) replaced by "***".
std::string MaskConnectStringSecrets(std::string_view text);

} // namespace kv
