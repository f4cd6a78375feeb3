// The Danish cause of a database file that could not be made or written, from real failures.
#include "platform/sqlite/sqlite_file_failure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/sqlite/sqlite_database.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The failure of what, told for file.
std::string FailureOf(const fs::path& file, const std::function<void()>& what) {
    try {
        what();
    } catch (const SqliteError& e) {
        return SqliteFileFailure(e, file);
    }
    return "ingen fejl";
}

// Makes a database of a few hundred kilobytes at file.
void MakeDatabase(const fs::path& file) {
    SqliteDatabase db(file, SqliteOpenMode::Create, 0);
    db.Exec("CREATE TABLE t (v TEXT)");
    db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO t SELECT printf('%.2000c', 'x') FROM n");
}

TEST(SqliteFileFailure, TheCauseIsNamedAsTheUserCanActOnIt) {
    kvtest::TempFolder temp("kv_sqlite_failure_");
    const fs::path garbage = temp.Path() / "ikke.mdb";
    std::ofstream(garbage) << "Dette er ingen database, men en tekst, der er lang nok til at ligne en fil.";
    EXPECT_EQ(FailureOf(garbage,
                        [&] {
                            SqliteDatabase db(garbage, SqliteOpenMode::ExistingOnly, 0);
                            db.Exec("SELECT * FROM sqlite_master");
                        }),
              "filen er ikke en database");

    // Writes past the limit fail as on a full disk.
    const fs::path full = temp.Path() / "fuld.mdb";
    {
        const kvtest::FileSizeLimit limit(16 * 1024);
        EXPECT_EQ(FailureOf(full, [&] { MakeDatabase(full); }), "der er ikke plads på disken");
    }

    // By its mode bits, which root would write through.
    const fs::path closed = temp.Path() / "lukket";
    fs::create_directory(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    const SqliteError any("disk I/O error", SQLITE_IOERR_WRITE);
    EXPECT_EQ(SqliteFileFailure(any, closed / "x.mdb"), "mappen " + closed.string() + " er skrivebeskyttet");
    fs::permissions(closed, fs::perms::owner_all, fs::perm_options::replace);

    // Whatever else it is, SQLite's own text is kept.
    EXPECT_EQ(SqliteFileFailure(SqliteError("no such table: t", SQLITE_ERROR), closed / "x.mdb"),
              "databasefilen kunne ikke skrives [SQLite: no such table: t]");
}

} // namespace
} // namespace kv
