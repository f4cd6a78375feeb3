// The whole copy of an open SQLite database.
#include "platform/sqlite/sqlite_backup.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include "platform/platform_errors.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// A failed delete is ignored, so that cleaning up in a catch block leaves the original exception
// to be rethrown.
void RemoveQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

fs::path Journal(fs::path file) {
    file += "-journal";
    return file;
}

} // namespace

void CopyDatabaseInto(SqliteDatabase& source, const fs::path& dest) {
    fs::path temp = dest;
    temp += ".kvkopi";
    // A leftover of an interrupted copy would be opened as an existing database, and its journal
    // rolled back into it.
    RemoveQuietly(temp);
    RemoveQuietly(Journal(temp));
    try {
        SqliteDatabase copy(temp, SqliteOpenMode::Create, 0);
        sqlite3_backup* backup = sqlite3_backup_init(copy.Handle(), "main", source.Handle(), "main");
        if (backup == nullptr)
            ThrowSqliteError(copy.Handle(), sqlite3_errcode(copy.Handle()), "Kopi af databasen");
        // -1 copies all remaining pages in one step; a busy or locked database is not retried but
        // ends as an error.
        const int step = sqlite3_backup_step(backup, -1);
        // Finished before either result is checked, so that the backup is released on failure too.
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE)
            ThrowSqliteError(nullptr, step, "Kopi af databasen");
        if (finish != SQLITE_OK)
            ThrowSqliteError(copy.Handle(), finish, "Kopi af databasen");
    } catch (...) {
        RemoveQuietly(temp);
        RemoveQuietly(Journal(temp));
        throw;
    }
    // A journal of an earlier file would be played back onto the copy.
    RemoveQuietly(Journal(dest));
    std::error_code error;
    // The copy was closed at the end of the try block; renaming within one folder replaces dest
    // whole, never half-written.
    fs::rename(temp, dest, error);
    if (error) {
        RemoveQuietly(temp);
        throw EInOutError("Kunne ikke erstatte " + dest.string() + ": " + error.message(), error.value());
    }
}

} // namespace kv
