// The SQLite wrapper: typed values both ways, the open modes, and the failures it reports.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/sqlite/sqlite_backup.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_numeric_text.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test gets a fixture object of its own, and with it its own TempFolder, so the short file
// names used below don't meet between tests.
class SqliteTest : public ::testing::Test {
protected:
    fs::path File(const char* name) const { return folder_ / name; }

    kvtest::TempFolder temp_{"kv_sqlite_test_"};
    // Must stay declared after temp_: members are initialised in order of declaration, and this
    // one reads temp_.
    const fs::path folder_ = temp_.Path();
};

// Turns a raised SqliteError into its code, so that a failure can be compared in one line;
// SQLITE_OK means nothing was raised. Other exceptions pass through. The code may be an extended
// one, which is why some callers mask it with 0xff to get the primary code.
template <class F> int CodeOf(F&& f) {
    try {
        f();
    } catch (const SqliteError& e) {
        return e.Code();
    }
    return SQLITE_OK;
}

TEST_F(SqliteTest, ValuesKeepTheirTypeAndEveryBit) {
    SqliteDatabase db(File("v.db"), SqliteOpenMode::Create, 1000);
    db.Exec("CREATE TABLE t (i INTEGER, r DOUBLE, s VARCHAR(20), b BLOB, n INTEGER)");

    // Values that a detour through short decimal text would damage: 0.1 + 0.2 needs seventeen
    // digits, 5e-324 is the smallest positive double, and 12345678901234567 lies beyond 2^53,
    // where doubles are 2 apart, so it is held as 12345678901234568.
    const double reals[] = {0.1 + 0.2, 5e-324, 12345678901234567.0, 1.0 / 3.0, -1e125};
    const std::string text = "Æbleø \"å\" 'x' \xe2\x82\xac";
    // Zero bytes at the front and in the middle show that the length is carried along, not found
    // by looking for a terminator.
    const std::byte bytes[] = {std::byte{0}, std::byte{0xff}, std::byte{0}, std::byte{7}};
    {
        // The three ways of writing a parameter share one numbering: :i takes 1, ?2 is 2, @s takes
        // the next free number, 3, then come ?4 and ?5. That is why the loop can mix names and
        // numbers, and why text is later bound to 3.
        SqliteStatement insert(db, "INSERT INTO t VALUES (:i, ?2, @s, ?4, ?5)");
        EXPECT_EQ(insert.ParameterCount(), 5);
        for (double r : reals) {
            insert.BindInt64(":i", std::numeric_limits<std::int64_t>::min());
            insert.BindDouble(2, r);
            insert.BindTextReference(insert.ParameterIndex("@s"), text);
            insert.BindBlob(4, bytes);
            insert.BindNull(5);
            EXPECT_FALSE(insert.Step());
            // Needed before the next round's binds, which SQLite refuses on a statement that has
            // been stepped and not reset.
            insert.Reset();
        }
        // Puts all five parameters back to NULL, so the last row has NULL in i, r and n, and only
        // the empty text and the empty blob are bound.
        insert.ClearBindings();
        insert.BindText(3, "");
        insert.BindBlob(4, {});
        EXPECT_FALSE(insert.Step());
    }
    // Rowids in a fresh table count from 1: five reals and the extra row make 6.
    EXPECT_EQ(db.LastInsertRowid(), std::ssize(reals) + 1);

    SqliteStatement select(db, "SELECT i, r, s, b, n FROM t ORDER BY rowid");
    ASSERT_EQ(select.ColumnCount(), 5);
    EXPECT_EQ(select.ColumnName(2), "s");
    EXPECT_EQ(select.ColumnDeclType(2), "VARCHAR(20)");
    for (double r : reals) {
        ASSERT_TRUE(select.Step());
        EXPECT_EQ(select.ColumnType(0), SqliteType::Integer);
        EXPECT_EQ(select.ColumnInt64(0), std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(select.ColumnType(1), SqliteType::Float);
        // Compared as bits, since == would also accept a zero of the other sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(select.ColumnDouble(1)), std::bit_cast<std::uint64_t>(r));
        EXPECT_EQ(select.ColumnText(2), text);
        const auto blob = select.ColumnBlob(3);
        ASSERT_EQ(blob.size(), sizeof bytes);
        EXPECT_EQ(std::memcmp(blob.data(), bytes, sizeof bytes), 0);
        EXPECT_TRUE(select.ColumnIsNull(4));
    }
    // The sixth row, written after ClearBindings: an unbound real is NULL, while the empty text
    // and the empty blob keep their types.
    ASSERT_TRUE(select.Step());
    EXPECT_TRUE(select.ColumnIsNull(1));
    EXPECT_EQ(select.ColumnType(2), SqliteType::Text); // empty text is not NULL
    EXPECT_EQ(select.ColumnText(2), "");
    EXPECT_EQ(select.ColumnType(3), SqliteType::Blob);
    EXPECT_TRUE(select.ColumnBlob(3).empty());
    EXPECT_FALSE(select.Step());
}

// SQLite writes a whole real in a REAL column as an integer, so negative zero comes back as zero
// there; a column without a declared type keeps the sign.
TEST_F(SqliteTest, NegativeZeroKeepsItsSignOnlyWithoutRealAffinity) {
    SqliteDatabase db(File("z.db"), SqliteOpenMode::Create, 0);
    db.Exec("CREATE TABLE t (r DOUBLE, u)");
    // One parameter fills both columns, so the declared type is the only difference between them.
    SqliteStatement insert(db, "INSERT INTO t VALUES (?1, ?1)");
    insert.BindDouble(1, -0.0);
    EXPECT_FALSE(insert.Step());
    SqliteStatement select(db, "SELECT r, u FROM t");
    ASSERT_TRUE(select.Step());
    // signbit is used because -0.0 == 0.0 holds and a plain comparison would see no difference.
    EXPECT_FALSE(std::signbit(select.ColumnDouble(0)));
    EXPECT_TRUE(std::signbit(select.ColumnDouble(1)));
}

TEST_F(SqliteTest, ARealWrittenOutReadsAsTheColumnTextOfTheSameReal) {
    SqliteDatabase db(File("t.db"), SqliteOpenMode::Create, 0);
    db.Exec("CREATE TABLE t (r DOUBLE, u)");
    SqliteStatement insert(db, "INSERT INTO t VALUES (?1, ?1)");
    // Values around the points where the written form changes. 123456789012345.0 has fifteen
    // digits before the point and stays in plain notation, while 1e15, 1e16 and 1e-5 go over to an
    // exponent; 1.0 / 3.0 is cut to fifteen digits. The rest cover both zeros, whole numbers and
    // the two ends of the double's range.
    const double values[] = {0.0,
                             -0.0,
                             5.0,
                             -17.0,
                             0.1,
                             1.0 / 3.0,
                             123456789012345.0,
                             1e15,
                             1e16,
                             1.5e300,
                             -2.5e-300,
                             1e-5,
                             4.9e-324,
                             100000.25,
                             14.2857142857143,
                             2.0 / 3.0 * 1e7,
                             std::numeric_limits<double>::max()};
    for (const double value : values) {
        insert.BindDouble(1, value);
        EXPECT_FALSE(insert.Step());
        insert.Reset();
    }
    SqliteStatement select(db, "SELECT r, u FROM t");
    for (size_t row = 0; select.Step(); ++row) {
        for (int column = 0; column < 2; ++column) {
            // The type is asked before the text is read: once SQLite has converted a value, the
            // type it reports is no longer defined.
            if (select.ColumnType(column) != SqliteType::Float)
                continue;
            const double value = select.ColumnDouble(column);
            EXPECT_EQ(SqliteRealText(value), std::string(select.ColumnText(column)))
                << "row " << row << ", column " << column;
        }
    }
}

TEST_F(SqliteTest, ARowReadIntoCellsHoldsWhatTheTypedReadsOfEachColumnGive) {
    SqliteDatabase db(File("c.db"), SqliteOpenMode::Create, 0);
    // One column for each storage class, and the awkward cases among them: a doubled quote inside
    // a text, a blob starting with a zero byte, a negative zero, and an empty text and an empty
    // blob, which take no bytes but still get a length in the block.
    const char* sql = "SELECT NULL, -9223372036854775807, 2.5, 'æøå \"x''', x'00ff41', '', -0.0, 'z', x''";
    constexpr int Columns = 9;
    // Each column read by its type from a statement of its own, the type first: a blob read as
    // text becomes a text.
    SqliteStatement select(db, sql);
    SqliteStatement each(db, sql);
    ASSERT_TRUE(select.Step());
    ASSERT_TRUE(each.Step());
    SqliteTextBlock texts;
    // Something is in the block beforehand, so that the offsets must count from the start of the
    // block and not from the start of the row.
    const size_t before = texts.Append("before", 6);
    SqliteCell cells[Columns];
    SqliteType types[Columns];
    select.ReadCells(Columns, cells, types, texts);
    // Data() is taken only after ReadCells, because an append may move the block and leave an
    // earlier pointer dangling.
    const SqliteRow row{cells, types, texts.Data()};
    // Follows where the next text should lie. With L for the size of a length, the first text
    // starts at before + 6 + L and has 10 bytes (æøå takes 6), so the blob after it starts at
    // before + 16 + 2L. Numbers and NULL don't move it.
    size_t offset = before + 6;
    for (int i = 0; i < Columns; ++i) {
        const SqliteType type = each.ColumnType(i);
        ASSERT_EQ(row.Type(i), type) << "column " << i;
        const SqliteColumnValue value = row.Value(i);
        ASSERT_EQ(value.type, type) << "column " << i;
        if (type == SqliteType::Integer) {
            EXPECT_EQ(value.integer, each.ColumnInt64(i));
        } else if (type == SqliteType::Float) {
            // As bits, so that the -0.0 column must keep its sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(value.real), std::bit_cast<uint64_t>(each.ColumnDouble(i)));
        } else if (type == SqliteType::Text || type == SqliteType::Blob) {
            const std::string_view text = each.ColumnText(i);
            offset += sizeof(SqliteTextLength);
            EXPECT_EQ(cells[i].textOffset, offset) << "column " << i;
            EXPECT_EQ(value.text, text) << "column " << i;
            offset += text.size();
        }
    }
    EXPECT_EQ(std::string_view(texts.Data() + before, 6), "before");
    // Nothing may follow the last entry, the empty blob: its length alone still counts towards the
    // size.
    EXPECT_EQ(texts.Size(), offset);
}

TEST_F(SqliteTest, OpenModes) {
    const fs::path missing = File("missing.db");
    // The database is a temporary inside the lambda, so it is closed again at once if the opening
    // succeeds.
    EXPECT_EQ(CodeOf([&] { SqliteDatabase(missing, SqliteOpenMode::ExistingOnly, 0); }), SQLITE_CANTOPEN);
    EXPECT_EQ(CodeOf([&] { SqliteDatabase(missing, SqliteOpenMode::ReadOnly, 0); }), SQLITE_CANTOPEN);
    // Neither mode may leave an empty file behind, which SQLite would do if it were allowed to
    // create one.
    EXPECT_FALSE(fs::exists(missing));

    // A file left in WAL mode by another program comes back to the DELETE journal.
    const fs::path file = File("modes.db");
    {
        SqliteDatabase db(file, SqliteOpenMode::Create, 0);
        // WAL mode is recorded in the database file itself, so it outlasts this connection and is
        // what the next opening finds.
        db.Exec("PRAGMA journal_mode=WAL; CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)");
    }
    {
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 0);
        SqliteStatement mode(db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.Step());
        EXPECT_EQ(mode.ColumnText(0), "delete");
    }
    EXPECT_FALSE(fs::exists(File("modes.db-wal")));

    SqliteDatabase readOnly(file, SqliteOpenMode::ReadOnly, 0);
    SqliteStatement count(readOnly, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt64(0), 1);
    // The low byte of an extended code is its primary code, so any variant of SQLITE_READONLY
    // passes.
    EXPECT_EQ(CodeOf([&] { readOnly.Exec("INSERT INTO t VALUES (2)"); }) & 0xff, SQLITE_READONLY);

    const fs::path garbage = File("garbage.mdb");
    std::ofstream(garbage) << "Standard Jet DB, not SQLite, and long enough to have a header......."
                              "................................................................";
    // SQLite's own open call doesn't read the file's header yet, so getting SQLITE_NOTADB here
    // requires the constructor to touch the contents as well.
    EXPECT_EQ(CodeOf([&] { SqliteDatabase(garbage, SqliteOpenMode::ExistingOnly, 0); }), SQLITE_NOTADB);
}

TEST_F(SqliteTest, FailuresCarryCodeAndMessage) {
    SqliteDatabase db(File("f.db"), SqliteOpenMode::Create, 0);
    db.Exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)");

    SqliteStatement insert(db, "INSERT INTO t VALUES (?1, 'a')");
    insert.BindInt64(1, 1);
    EXPECT_FALSE(insert.Step());
    insert.Reset();
    try {
        // Reset kept the binding, so this runs the same insert again with key 1.
        insert.Step();
        FAIL() << "a duplicate key was written";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.Code(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_EQ(e.PrimaryCode(), SQLITE_CONSTRAINT);
        EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed: t.k"), std::string::npos) << e.what();
    }
    // The failed run left the statement ready for the next one.
    insert.BindInt64(1, 2);
    // The bind above and this run work without a Reset in between because the failing Step did one
    // itself.
    EXPECT_FALSE(insert.Step());
    EXPECT_EQ(db.Changes(), 1);

    try {
        SqliteStatement(db, "SELECT nope FROM t");
        FAIL();
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.PrimaryCode(), SQLITE_ERROR);
        EXPECT_NE(std::string(e.what()).find("no such column: nope"), std::string::npos) << e.what();
    }
    EXPECT_EQ(CodeOf([&] { SqliteStatement(db, "SELECT * FROM absent"); }), SQLITE_ERROR);
    // The constructor prepares the first statement and refuses the rest without running anything,
    // so the table isn't dropped.
    EXPECT_EQ(CodeOf([&] { SqliteStatement(db, "SELECT 1; DROP TABLE t"); }), SQLITE_MISUSE);
    EXPECT_EQ(CodeOf([&] { SqliteStatement(db, "SELECT 1; -- done\n"); }), SQLITE_OK);
    // ParameterIndex raises before any bind is tried, so it doesn't matter that insert was stepped
    // and not reset.
    EXPECT_EQ(CodeOf([&] { insert.BindInt64(":absent", 1); }), SQLITE_RANGE);
}

TEST_F(SqliteTest, AWriterWaitsForTheBusyTimeoutThenGivesUp) {
    const fs::path file = File("busy.db");
    SqliteDatabase first(file, SqliteOpenMode::Create, 0);
    first.Exec("CREATE TABLE t (x INTEGER)");
    // The short timeout of 20 bounds how long the refused insert below waits.
    SqliteDatabase second(file, SqliteOpenMode::ExistingOnly, 20);

    // An exclusive transaction keeps the second connection out until the COMMIT, and also takes
    // the first out of autocommit.
    first.Exec("BEGIN EXCLUSIVE");
    EXPECT_FALSE(first.IsAutocommit());
    EXPECT_EQ(CodeOf([&] { second.Exec("INSERT INTO t VALUES (1)"); }) & 0xff, SQLITE_BUSY);
    first.Exec("COMMIT");
    EXPECT_TRUE(first.IsAutocommit());
    // The very same insert goes through once the lock is gone, so the connection survived the
    // earlier failure.
    second.Exec("INSERT INTO t VALUES (1)");
    EXPECT_EQ(second.Changes(), 1);
}

TEST_F(SqliteTest, ACopyBesideAWriterHoldsWhatWasCommittedOrIsRefused) {
    const fs::path file = File("held.db");
    const fs::path copyFile = File("copy.db");
    {
        SqliteDatabase setup(file, SqliteOpenMode::Create, 0);
        setup.Exec("CREATE TABLE t (x INTEGER, y TEXT); INSERT INTO t VALUES (1, 'æøå')");
    }
    // An earlier copy and its journal are replaced, never played back onto the new copy.
    std::ofstream(copyFile) << "gammel kopi";
    std::ofstream(fs::path(copyFile.string() + "-journal")) << "gammel journal";
    SqliteDatabase writer(file, SqliteOpenMode::ExistingOnly, 0);
    // BEGIN IMMEDIATE reserves the right to write but still lets others read, so the reader can
    // copy the committed state while the second row is pending.
    writer.Exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2, 'ikke gemt')");
    SqliteDatabase reader(file, SqliteOpenMode::ExistingOnly, 50);
    CopyDatabaseInto(reader, copyFile);
    EXPECT_FALSE(fs::exists(copyFile.string() + "-journal"));
    EXPECT_FALSE(fs::exists(copyFile.string() + ".kvkopi"));
    {
        SqliteDatabase copy(copyFile, SqliteOpenMode::ReadOnly, 0);
        // Both results would show the uncommitted row: the count would be 2, and MIN(y) would be
        // 'ikke gemt', as i sorts before the bytes of æ.
        SqliteStatement rows(copy, "SELECT COUNT(*), MIN(y) FROM t");
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.ColumnInt64(0), 1);
        EXPECT_EQ(rows.ColumnText(1), "æøå");
        SqliteStatement check(copy, "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.ColumnText(0), "ok");
    }
    // A tiny cache makes the writer spill its rows into the file under an exclusive lock: then
    // no copy can be taken, and the earlier copy stays.
    writer.Exec("PRAGMA cache_size = 1");
    // 500 rows of 500 random bytes are about 250 kB, far more than a cache of one page can hold
    // back. The numbers go on from 3, after the rows 1 and 2.
    for (int i = 0; i < 500; ++i)
        writer.Exec("INSERT INTO t VALUES (" + std::to_string(i + 3) + ", randomblob(500))");
    // Taken after the successful copy, so that the size afterwards shows whether the failed
    // attempt touched it.
    const auto before = fs::file_size(copyFile);
    try {
        CopyDatabaseInto(reader, copyFile);
        ADD_FAILURE() << "copied beside an exclusive lock";
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.LockedByOther()) << e.what();
    }
    writer.Exec("ROLLBACK");
    EXPECT_EQ(fs::file_size(copyFile), before);
    // The failed attempt must not leave its working file behind either.
    EXPECT_FALSE(fs::exists(copyFile.string() + ".kvkopi"));
}

TEST_F(SqliteTest, ACopyThatCannotBeMadeLeavesTheDestinationAsItWas) {
    const fs::path file = File("source.db");
    SqliteDatabase source(file, SqliteOpenMode::Create, 0);
    source.Exec("CREATE TABLE t (x INTEGER)");
    // The new file cannot be made: a folder stands in its place.
    const fs::path dest = File("dest.db");
    std::ofstream(dest) << "som den var";
    // The folder has one inside it, so it can't be removed as a plain file or an empty folder
    // could.
    fs::create_directories(dest.string() + ".kvkopi/x");
    EXPECT_THROW(CopyDatabaseInto(source, dest), SqliteError);
    // The contents are read back, not just the file's presence, as a destination cut short or
    // overwritten would still exist.
    std::ifstream in(dest);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "som den var");
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The texts a number column stores as an infinity, asked of SQLite itself: a table of texts on
// both sides of the largest double, of the smallest, and of the number's form.
TEST_F(SqliteTest, TheTextsANumberColumnReadsAsAnInfinityAreKnownBeforeTheyAreStored) {
    SqliteDatabase db(File("inf.db"), SqliteOpenMode::Create, 1000);
    db.Exec("CREATE TABLE t (r DOUBLE)");
    // 1.7976931348623159e308 lies past the midpoint between the largest double and 2^1024, so it
    // rounds to infinity, while ...157e308 rounds back to the largest double. 0.0000000001e999 is
    // 1e989 and still too large; 0e999 is zero whatever its exponent, and 1e-999 sinks to zero.
    // 1e999x isn't a whole number, so it stays text.
    const struct {
        const char* text;
        bool infinity;
    } cases[] = {
        {"1e999", true},
        {" -1E999 ", true},
        {"+1e309", true},
        {"1.7976931348623159e308", true},
        {"1.7976931348623157e308", false}, // the largest double
        {"0.0000000001e999", true},
        {"0e999", false},
        {"1e-999", false},
        {"4.9e-324", false},
        {"1e308", false},
        {".5e999", true},
        {"5.e999", true},
        {"1e999x", false},
        {"1e", false},
        {"e999", false},
        {"inf", false},
        {"", false},
    };
    SqliteStatement insert(db, "INSERT INTO t VALUES (?)");
    SqliteStatement read(db, "SELECT r FROM t");
    for (const auto& c : cases) {
        // Leaves the table with only this case's row, so that the single Step of read finds it.
        db.Exec("DELETE FROM t");
        insert.BindText(1, c.text);
        insert.Step();
        insert.Reset();
        ASSERT_TRUE(read.Step());
        // The type has to be checked too: the column keeps "1e999x" as text, but reading that as a
        // double would take its leading number and give an infinity.
        const bool stored = read.ColumnType(0) == SqliteType::Float && std::isinf(read.ColumnDouble(0));
        // Without this the next round's Step would go on with the old run instead of starting
        // over.
        read.Reset();
        // The first check holds the table above against SQLite itself, the second holds
        // SqliteReadsAsInfinity against the table, so a failure shows which of the two is off.
        EXPECT_EQ(stored, c.infinity) << "SQLite reads it so: " << c.text;
        EXPECT_EQ(SqliteReadsAsInfinity(c.text), c.infinity) << c.text;
    }
}

} // namespace
} // namespace kv
