// A select's rows read whole: every value as it was read, however the memory of earlier results is
// handed on between them.
#include "datalayer/odbc/sqlite_backend_result.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sqlite/sqlite_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class SQLiteResultTest : public ::testing::Test {
protected:
    SQLiteResultTest() : db_(folder_ / "rows.db", SqliteOpenMode::Create, 1000) {}

    // Rows 1..count: a whole number, a text of its own length, a real and a NULL.
    SqliteStatement Rows(int count) {
        return SqliteStatement(db_,
                               "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                                   std::to_string(count) +
                                   ") SELECT n, 'række ' || n || substr('xxxxxxxxxxxxxxxxxxxx', 1, n % 21), "
                                   "n * 0.5, NULL FROM r");
    }

    static void Append(TSQLiteResult& result, SqliteStatement& rows, int count) {
        for (int n = 0; n < count && rows.Step(); ++n)
            result.AppendRow(rows, rows.ColumnCount());
    }

    static std::string Text(int n) { return "række " + std::to_string(n) + std::string(n % 21, 'x'); }

    // Every row of result as Rows gave it, the first count of them.
    static void ExpectRows(const TSQLiteResult& result, int count) {
        ASSERT_EQ(result.RowCount(), static_cast<size_t>(count));
        for (int n = 1; n <= count; ++n) {
            const SqliteRow row = result.Row(static_cast<size_t>(n - 1));
            ASSERT_EQ(row.Value(0).integer, n) << "row " << n;
            ASSERT_EQ(row.Value(1).text, Text(n)) << "row " << n;
            ASSERT_EQ(row.Value(2).real, n * 0.5) << "row " << n;
            ASSERT_EQ(row.Value(3).type, SqliteType::Null) << "row " << n;
        }
    }

    kvtest::TempFolder folder_;
    SqliteDatabase db_;
};

// A large result given up leaves its memory for the next; one result grows on it while another
// grows at the same time on memory of its own, a row at a time each, and a third takes what is
// left over after both.
TEST_F(SQLiteResultTest, RowsStayAsReadWhileResultsTakeOverEachOthersMemory) {
    constexpr int Large = 20000;
    constexpr int Larger = 30000;
    TSQLiteResult first;
    {
        SqliteStatement rows = Rows(Large);
        Append(first, rows, Large);
        ExpectRows(first, Large);
    }
    first.Clear();
    EXPECT_EQ(first.RowCount(), 0u);

    TSQLiteResult second;
    TSQLiteResult third;
    SqliteStatement secondRows = Rows(Larger);
    SqliteStatement thirdRows = Rows(Larger);
    Append(second, secondRows, 1);
    const SqliteCell* firstCells = second.Row(0).cells;
    const SqliteType* firstTypes = second.Row(0).types;
    for (int n = 1; n < Larger; ++n) {
        Append(second, secondRows, 1);
        Append(third, thirdRows, 1);
    }
    Append(third, thirdRows, 1);
    EXPECT_EQ(second.Row(0).cells, firstCells) << "a row's cells moved as the result grew";
    EXPECT_EQ(second.Row(0).types, firstTypes) << "a row's types moved as the result grew";
    ExpectRows(second, Larger);
    ExpectRows(third, Larger);

    second.Clear();
    SqliteStatement again = Rows(Large);
    Append(first, again, Large);
    ExpectRows(first, Large);
    ExpectRows(third, Larger);

    // A few rows after a large result, on the same statement and on one of its own.
    first.Clear();
    SqliteStatement few = Rows(3);
    Append(first, few, 3);
    ExpectRows(first, 3);
    TSQLiteResult fourth;
    SqliteStatement fewMore = Rows(5);
    Append(fourth, fewMore, 5);
    ExpectRows(fourth, 5);
}

// A result past the blocks on the heap goes on in blocks of large pages, which the next large
// result takes over as it takes the others.
TEST_F(SQLiteResultTest, RowsStayAsReadInBlocksOfLargePages) {
    // Four cells a row: the blocks on the heap hold some 524 000 rows, the first of large pages
    // 524 288 more.
    constexpr int Many = 1100000;
    TSQLiteResult result;
    for (int pass = 0; pass < 2; ++pass) {
        SqliteStatement rows = Rows(Many);
        Append(result, rows, Many);
        ExpectRows(result, Many);
        result.Clear();
    }
}

// The memory kept for the next result is bounded: the last blocks go first, then the texts and
// the row starts, until what is kept fits; memory that fits already stays whole.
TEST_F(SQLiteResultTest, KeptMemoryShrinksToItsBoundAndNoFurther) {
    // A result's memory, rows gone, as the thread would keep it.
    TSQLiteResult::Storage storage;
    for (size_t cells = 256; cells <= 8192; cells *= 2)
        storage.blocks.emplace_back(cells);
    storage.rows.reserve(20000);
    storage.texts.Append(std::string(100000, 'x').data(), 100000);
    const size_t whole = storage.Bytes();
    storage.ShrinkTo(whole);
    EXPECT_EQ(storage.Bytes(), whole) << "what fits stays";
    const size_t firstBlock = 256 * (sizeof(SqliteCell) + sizeof(SqliteType));
    const size_t rowStarts = storage.rows.capacity() * sizeof(TSQLiteResult::RowStart);
    storage.ShrinkTo(whole - 1);
    EXPECT_EQ(storage.blocks.size(), 5u) << "the last block goes first";
    EXPECT_GT(storage.texts.Capacity(), size_t(0));
    storage.ShrinkTo(firstBlock + rowStarts);
    EXPECT_EQ(storage.blocks.size(), 1u);
    EXPECT_EQ(storage.texts.Capacity(), size_t(0)) << "then the texts";
    EXPECT_EQ(storage.Bytes(), firstBlock + rowStarts);
    storage.ShrinkTo(firstBlock);
    EXPECT_EQ(storage.Bytes(), firstBlock) << "then the row starts";
    storage.ShrinkTo(0);
    EXPECT_EQ(storage.Bytes(), size_t(0));
}

} // namespace
} // namespace kv
