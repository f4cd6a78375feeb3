// Why a database file could not be made or written, in Danish, for the messages that name it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sqlite/sqlite_error.h"

namespace kv {

// The cause of error on file as the user can act on it: a folder without write permission (by its
// mode bits, which root ignores), a full disk, a file that is no database; SQLite's own text only
// where none of these is the cause.
std::string SqliteFileFailure(const SqliteError& error, const std::filesystem::path& file);

} // namespace kv
