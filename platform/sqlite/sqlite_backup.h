// A whole copy of an open SQLite database through SQLite's own pages, so that the copy holds the
// committed state even while another connection is half-way through a write.
#pragma once

#include <filesystem>

namespace kv {

class SqliteDatabase;

// Copies source's main database into dest through a new file beside it that replaces dest by a
// rename; a rollback journal left beside dest goes first. Raises SqliteError (dest is then as it
// was) or EInOutError when the rename fails.
void CopyDatabaseInto(SqliteDatabase& source, const std::filesystem::path& dest);

} // namespace kv
