// Asking SQLite for the working copy's exclusive lock, without waiting.
#include "maintenance/tidyup/working_copy_lock.h"

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"

namespace kv {

bool WorkingCopyInUse(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    try {
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 0);
        db.Exec("BEGIN EXCLUSIVE");
        db.Exec("ROLLBACK");
        return false;
    } catch (const SqliteError& e) {
        return e.LockedByOther();
    }
}

} // namespace kv
