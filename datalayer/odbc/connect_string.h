// ODBC connect strings: the SQLite file's form, and hiding passwords in any text shown or logged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// "DRIVER=SQLite3;Database=<file>;NoCreat=1;Timeout=<ms>;JournalMode=DELETE" (NoCreat=0 when
// the file may be created). The SQLite driver reads a value up to the next ';' and knows no
// braces, so a file name with any character outside letters, digits and "/._-+~," is written as
// a percent-encoded "file:" URI: no file name can add or change an attribute.
std::string SQLiteConnectString(const std::filesystem::path& file, bool mustExist = true,
                                int busyTimeoutMs = 10000);

// The text with the value of every PWD= or PASSWORD= attribute (any case) replaced by "***".
std::string MaskConnectStringSecrets(std::string_view text);

} // namespace kv
