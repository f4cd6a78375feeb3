// The layer against a real database through unixODBC: SQLite here, PostgreSQL in the build of
// this file labelled "postgres". Each test runs on a fresh database.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/date_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"

namespace kv {
namespace {

// The helpers take the connection as an argument, so a test can write through one connection and
// check through another. Their statements end with the helper and leave no open result behind.
class Backend : public test::OdbcBackendTest {
protected:
    static double RoundedTo15Digits(double x) {
        char text[40];
        // 15 significant digits and back: 0.1 + 0.2 is 0.30000000000000004, is written as "0.3"
        // and returns as the double 0.3, which differs in its last bits. 40 characters hold the
        // digits, sign, point and exponent.
        auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 15).ptr;
        double rounded = 0;
        std::from_chars(text, end, rounded);
        return rounded;
    }

    // A failed ASSERT leaves this helper alone, and the calling test runs on. While the layer
    // raises errors, a refused statement throws out of here instead.
    void Exec(ODBCdbCl& db, const std::string& sql) {
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect(sql);
        ASSERT_TRUE(stmt.Succeeded()) << sql;
    }

    // One column of one row as text.
    std::string SelectText(ODBCdbCl& db, const std::string& sql, int width = 200) {
        // One byte more than width holds the terminator. The zeros make the answer an empty text
        // when no row arrives, since the end of the data leaves variables alone.
        std::vector<char> buffer(width + 1, 0);
        TDynSQL query("test", db);
        query.AddColumn("value", buffer.data(), 'C', width);
        // Execute also fetches the first row, so the buffer is filled without a Fetch. The text is
        // in Windows-1252, which matters when comparing anything but ASCII.
        query.Execute(sql);
        EXPECT_TRUE(query.Succeeded()) << sql;
        return buffer.data();
    }

    // A query without rows answers 0 and also fails the test, because the end of the data does not
    // count as success.
    int32_t SelectInt(ODBCdbCl& db, const std::string& sql) {
        int32_t value = 0;
        TDynSQL query("test", db);
        query.AddColumn("value", &value, 'I');
        query.Execute(sql);
        EXPECT_TRUE(query.Succeeded()) << sql;
        return value;
    }
};

TEST_F(Backend, ConnectLearnsTheDbmsAndSpeaksTheOtherDialect) {
    auto db = Connect();
    EXPECT_EQ(db->DBMSName(), ExpectedDbmsName());
    EXPECT_TRUE(db->IsNotAccess());
    // The layer is new for each test, so the one open connection is the one user of its
    // environment.
    EXPECT_EQ(layer.ODBCEnvUsers, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Backend, CreateInsertAndSelectEveryTypeLetter) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE crops (id integer, name varchar(20), yield double precision, sown date, "
              "edited timestamp, organic char(1))");
    std::string sown;
    // SQLDate must give a complete literal, since the insert below splices it in without quotes of
    // its own. The second row writes its date as an ODBC escape, so both spellings are read back
    // through the same binding.
    db->SQLDate({2004, 5, 7}, sown);
    Exec(*db, "INSERT INTO crops VALUES (1, " + SQLQuote("Vinterhvede") + ", " + SQLRealLiteral(7.25) + ", " +
                  sown + ", {ts '2004-05-07 12:34:56'}, 'J')");
    Exec(*db, "INSERT INTO crops VALUES (2, 'Byg', -0.5, {d '1999-12-31'}, {ts '2000-01-01 00:00:01'}, 'N')");

    int32_t id = 0;
    char name[21] = {};
    double yield = 0;
    TDateRec date{};
    TTimeStampRec edited{};
    char organic[2] = {};
    TDynSQL query("crops", *db);
    query.AddColumn("id", &id, 'I');
    query.AddColumn("name", name, 'C', 20);
    query.AddColumn("yield", &yield, 'R');
    query.AddColumn("sown", &date, 'D');
    query.AddColumn("edited", &edited, 'S');
    query.AddColumn("organic", organic, 'B');
    // Execute has already fetched the first row, so the first Fetch below gives the second row and
    // the next one the end. ORDER BY is needed because SQL promises no row order without it.
    ASSERT_EQ(query.Execute("SELECT id, name, yield, sown, edited, organic FROM crops ORDER BY id"), 0);
    EXPECT_EQ(id, 1);
    EXPECT_STREQ(name, "Vinterhvede");
    EXPECT_EQ(yield, 7.25);
    EXPECT_EQ(date, (TDateRec{2004, 5, 7}));
    EXPECT_EQ(edited, (TTimeStampRec{2004, 5, 7, 12, 34, 56, 0}));
    EXPECT_STREQ(organic, "J");

    EXPECT_EQ(query.Fetch(), 0);
    EXPECT_EQ(id, 2);
    EXPECT_STREQ(name, "Byg");
    EXPECT_EQ(date, (TDateRec{1999, 12, 31}));
    EXPECT_STREQ(organic, "N");

    // The end of the data is a code of its own: not a success, yet it neither throws nor shows a
    // box.
    EXPECT_EQ(query.Fetch(), ODBCNoDataFound);
    EXPECT_FALSE(query.Succeeded());
    EXPECT_EQ(id, 2) << "the end of the data leaves the variables alone";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Backend, DanishTextIsStoredAsCharactersAndReadBackUnchanged) {
    auto db = Connect();
    const std::string danish = "Rødkløver på Ærø, Åby"; // UTF-8
    Exec(*db, "CREATE TABLE names (name varchar(40))");
    Exec(*db, "INSERT INTO names VALUES (" + SQLQuote(danish) + ")");
    // The text goes in as UTF-8 and comes out as Windows-1252, so the expected value must be
    // converted before comparing.
    EXPECT_EQ(SelectText(*db, "SELECT name FROM names"), Utf8ToCp1252(danish));
    // The text has 21 characters but 27 bytes in UTF-8, six of its letters taking two bytes. A
    // database that stored the bytes as single characters would answer 27.
    EXPECT_EQ(SelectInt(*db, "SELECT length(name) FROM names"), 21) << "each of æ, ø, å is one character";
    EXPECT_EQ(SelectInt(*db, "SELECT count(*) FROM names WHERE name = " + SQLQuote(danish)), 1);
}

TEST_F(Backend, QuotedTextCannotChangeTheStatement) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE members (name varchar(60))");
    // Its first quote would end the literal if it were not escaped, and the rest would close the
    // insert and drop the table. The selects below need the table to be there still.
    const std::string hostile = "O'Brien'); DROP TABLE members; --";
    Exec(*db, "INSERT INTO members VALUES (" + SQLQuote(hostile) + ")");
    EXPECT_EQ(SelectText(*db, "SELECT name FROM members"), hostile);
    // A lone quote must match as a value: no row before it is inserted, one row after.
    EXPECT_EQ(SelectInt(*db, "SELECT count(*) FROM members WHERE name = " + SQLQuote("'")), 0);
    Exec(*db, "INSERT INTO members VALUES (" + SQLQuote("'") + ")");
    EXPECT_EQ(SelectInt(*db, "SELECT count(*) FROM members WHERE name = " + SQLQuote("'")), 1);
}

TEST_F(Backend, RealLiteralsFindTheirRowsExactly) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE reals (id integer, x double precision)");
    // 0.1 + 0.2 needs 17 digits, -1e125 is also the marker a NULL real reads as, and 4.94e-314 is
    // below the normal range of a double and so held with fewer bits.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, 123456.789, -1e125, 4.9406564584124654e-314, 2.5};
    for (size_t i = 0; i < std::size(values); ++i)
        Exec(*db, "INSERT INTO reals VALUES (" + std::to_string(i) + ", " + SQLRealLiteral(values[i]) + ")");
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(SQLRealLiteral(values[i]));
        // The comparison in the database is exact. A literal that lost a digit would find no row,
        // and SelectInt would fail the test.
        EXPECT_EQ(SelectInt(*db, "SELECT id FROM reals WHERE x = " + SQLRealLiteral(values[i])),
                  static_cast<int32_t>(i));
        double back = 0;
        TDynSQL query("reals", *db);
        query.AddColumn("x", &back, 'r');
        query.Execute("SELECT x FROM reals WHERE id = " + std::to_string(i));
        // The SQLite3 driver hands reals over as SQLite's 15-digit text: a value that needs more
        // digits comes back rounded to 15. The layer's own SQLite connection and PostgreSQL give
        // every value back bit for bit.
        const double expected = SQLiteDriver() ? RoundedTo15Digits(values[i]) : values[i];
        // The bytes are compared, so a difference in the last bit counts, and the stream output
        // alone might not show it.
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << back;
    }
}

TEST_F(Backend, TextColumnsAreCutToTheirWidthAndLoseTrailingBlanks) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE texts (id integer, t varchar(20))");
    Exec(*db, "INSERT INTO texts VALUES (1, 'abc  ')");
    Exec(*db, "INSERT INTO texts VALUES (2, 'abcdefg')");
    Exec(*db, "INSERT INTO texts VALUES (3, '')");
    // Five characters and the terminator. 'abc  ' fills the width exactly before its blanks go,
    // and 'abcdefg' is cut to "abcde".
    char text[6];
    TDynSQL query("texts", *db);
    query.AddColumn("t", text, 'c', 5);
    // With no zero byte left in the buffer, the terminator that EXPECT_STREQ needs must come from
    // the layer.
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(query.Execute("SELECT t FROM texts ORDER BY id"), 0);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(query.Succeeded());
    query.Fetch();
    EXPECT_TRUE(query.Succeeded()) << "a cut text is success with information";
    EXPECT_STREQ(text, "abcde");
    query.Fetch();
    EXPECT_STREQ(text, "");
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Teksten i t i forespørgslen texts er længere end variablen og er "
                                       "afkortet"})
        << "the cut is reported once for the query";
}

// Variables of a query are records' fields too: Windows-1252, one byte a character.
TEST_F(Backend, QueryTextsArriveInWindows1252) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE people (name varchar(20), flag char(1))");
    Exec(*db, "INSERT INTO people VALUES (" + SQLQuote("Søren Ærø") + ", " + SQLQuote("ø") + ")");
    Exec(*db, "INSERT INTO people VALUES (" + SQLQuote("Åse") + ", 'J')");
    char name[6] = {};
    char flag[2] = {};
    SQLLEN nameLength = 0;
    TDynSQL query("people", *db);
    // The name variable has room for five characters, so "Søren Ærø" is cut to "Søren". In the
    // descending order ø comes before J, which makes that row the first.
    query.AddColumnEx("name", name, 'C', 5, 0, &nameLength);
    query.AddColumn("flag", flag, 'B');
    ASSERT_EQ(query.Execute("SELECT name, flag FROM people ORDER BY flag DESC"), 0);
    // F8 is ø in Windows-1252. A hex escape runs on over any hex digits that follow, so the next
    // letter must not be one of a to f; here it is r.
    EXPECT_EQ(std::string(name), "S\xF8ren");
    EXPECT_EQ(nameLength, 5);
    EXPECT_EQ(std::string(flag), "\xF8");
    ASSERT_EQ(query.Fetch(), 0);
    EXPECT_EQ(std::string(name), "\xC5se");
    // The length counts Windows-1252 bytes: "Åse" is 3, where its UTF-8 form has 4.
    EXPECT_EQ(nameLength, 3);
    EXPECT_STREQ(flag, "J");
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Teksten i name i forespørgslen people er længere end variablen og "
                                       "er afkortet"});
}

TEST_F(Backend, NullsReadAsTheMissingValueMarkers) {
    auto db = Connect();
    Exec(*db,
         "CREATE TABLE gaps (i integer, r double precision, d date, s timestamp, t varchar(10), b char(1))");
    Exec(*db, "INSERT INTO gaps VALUES (NULL, NULL, NULL, NULL, NULL, NULL)");
    // The variables start with ordinary values, so a column that the layer skipped on NULL would
    // show its old content.
    int32_t i = 7;
    double r = 7;
    TDateRec d{2000, 2, 2};
    TTimeStampRec s{2000, 2, 2, 2, 2, 2, 2};
    char t[11] = "old";
    char b[2] = "J";
    SQLLEN indicator = 0;
    TDynSQL query("gaps", *db);
    query.AddColumn("i", &i, 'N');
    query.AddColumn("r", &r, 'R');
    query.AddColumn("d", &d, 'd');
    query.AddColumn("s", &s, 's');
    query.AddColumnEx("t", t, 'C', 10, 0, &indicator);
    query.AddColumn("b", b, 'b');
    ASSERT_EQ(query.Execute("SELECT i, r, d, s, t, b FROM gaps"), 0) << (boxes.empty() ? "" : boxes[0]);
    // The marker is one above the smallest int32_t, -2147483648.
    EXPECT_EQ(i, -2147483647);
    EXPECT_EQ(r, -1e125);
    EXPECT_EQ(d, (TDateRec{1901, 1, 1}));
    EXPECT_EQ(s, (TTimeStampRec{1901, 1, 1, 0, 0, 0, 0}));
    EXPECT_STREQ(t, "");
    EXPECT_EQ(indicator, SQL_NULL_DATA) << "the caller's own indicator still tells NULL";
    EXPECT_STREQ(b, "");
}

TEST_F(Backend, NoRowsAnswersTheEndOfTheDataAndLeavesTheVariables) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE empty_table (i integer)");
    // 42 is no marker and no default, so it shows that neither the query nor its empty result
    // wrote to the variable.
    int32_t i = 42;
    TDynSQL query("", *db);
    query.AddColumn("i", &i, 'I');
    EXPECT_EQ(query.Execute("SELECT i FROM empty_table"), ODBCNoDataFound);
    EXPECT_FALSE(query.Succeeded());
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Backend, AnUnknownLetterSkipsItsColumnOnly) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE three (a integer, b integer, c integer)");
    Exec(*db, "INSERT INTO three VALUES (1, 2, 3)");
    int32_t a = 0, b = 0, c = 0;
    TDynSQL query("three", *db);
    query.AddColumn("a", &a, 'i');
    // X binds nothing but still uses up its place in the column order. Otherwise c would be bound
    // to column 2 and read 2 instead of 3.
    query.AddColumn("b", &b, 'X');
    query.AddColumn("c", &c, 'I');
    ASSERT_EQ(query.Execute("SELECT a, b, c FROM three"), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 3) << "still bound as column 3";
}

TEST_F(Backend, ExecuteAgainRunsANewTextOnTheSameBindings) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE nums (n integer)");
    Exec(*db, "INSERT INTO nums VALUES (1)");
    Exec(*db, "INSERT INTO nums VALUES (2)");
    int32_t n = 0;
    TDynSQL query("nums", *db);
    query.AddColumn("n", &n, 'I');
    ASSERT_EQ(query.Execute("SELECT n FROM nums ORDER BY n"), 0);
    EXPECT_EQ(n, 1);
    // The first result still has an unread row and nobody has cancelled it. The descending order
    // makes 2 the first value, so a leftover of the old result would be noticed.
    ASSERT_EQ(query.Execute("SELECT n FROM nums ORDER BY n DESC"), 0)
        << "the open result does not stand in the way";
    EXPECT_EQ(n, 2);
}

TEST_F(Backend, ARefusedStatementRaisesOrReturnsItsCode) {
    auto db = Connect();
    ODBCSTMT stmt(*db);
    // A new layer raises errors, so the refusal arrives as an exception. The box is shown as well,
    // which the checks after the catch rely on.
    try {
        stmt.SQLExecDirect("SELECT * FROM no_such_table");
        FAIL() << "no EKvFatalErr";
    } catch (const EKvFatalErr& e) {
        // The text carries the return code, -1 for SQL_ERROR, and the refused statement as its
        // object.
        EXPECT_STREQ(e.what(), "ODBC fejl sted: 2 kode: -1 Objekt: SELECT * FROM no_such_table");
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("ODBC RETCODE: SQL_ERROR\r\nSqlstate: ", 0), 0u) << boxes[0];

    // From here on the same kind of refusal comes back as a return code, and the caller must test
    // it or Succeeded.
    SetRaiseODBCErrors(false, layer);
    EXPECT_EQ(stmt.SQLExecDirect("SELEC 1"), ODBCError);
    EXPECT_FALSE(stmt.Succeeded());
    stmt.SQLCancel();
    EXPECT_EQ(stmt.SQLExecDirect("SELECT 1"), 0) << "the statement works again after a cancel";

    TDynSQL query("kaput", *db);
    int32_t i = 0;
    query.AddColumn("i", &i, 'I');
    EXPECT_EQ(query.Execute("SELECT i FROM no_such_table"), ODBCError);
    EXPECT_FALSE(query.Succeeded());
    // For a named query the object text holds the query's name in place of the SQL text.
    EXPECT_EQ(query.Stmt().ObjectText(), "SQLSelect (kaput)");
}

TEST_F(Backend, RegistryCountsLiveStatementsAndCancelMakesAStatementReusable) {
    auto db = Connect();
    // The open connection itself does not count as a statement.
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 0);
    {
        ODBCSTMT writer(*db);
        ODBCSTMT reader(*db);
        EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 2);
        writer.SQLExecDirect("CREATE TABLE log (n integer)");
        writer.SQLCancel();
        for (int n = 0; n < 3; ++n) {
            writer.SQLExecDirect("INSERT INTO log VALUES (" + std::to_string(n) + ")");
            ASSERT_TRUE(writer.Succeeded());
            // Cancelling after an insert readies the statement for its next text and does not undo
            // the row; the count of 3 at the end shows that.
            writer.SQLCancel();
            ASSERT_TRUE(writer.Succeeded());
        }
        reader.SQLExecDirect("SELECT n FROM log");
        // The cancel comes while rows are still unread, and the same object must then take a new
        // select.
        reader.SQLCancel();
        EXPECT_EQ(reader.ObjectText(), "SQLCancel-allocstmt");
        reader.SQLExecDirect("SELECT n FROM log WHERE n = 1");
        EXPECT_TRUE(reader.Succeeded());
    }
    // Both statements left the registry when the block destroyed them.
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 0);
    EXPECT_EQ(SelectInt(*db, "SELECT count(*) FROM log"), 3);
}

TEST_F(Backend, PreparedInsertRunsAgainAndIsCommitted) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE bulk (n integer)");
    int32_t value = 10;
    {
        ODBCSTMT stmt(*db);
        // SQLPrepare takes a pointer to non-const characters, so the text is an array and not a
        // literal.
        SQLCHAR sql[] = "INSERT INTO bulk VALUES (?)";
        stmt.SetObjectText("bulk");
        // The driver is called directly here, past the statement's own methods, so its code must
        // be handed over by hand before CheckError can judge it.
        stmt.SetLastReturnCode(layer.ODBC().SQLPrepare(stmt.StatementHandle(), sql, SQL_NTS));
        ASSERT_TRUE(stmt.CheckError());
        // The address of value is bound, not its content, so value must outlive the executions.
        SetParamChecked(stmt.StatementHandle(), 1, SQL_C_LONG, SQL_INTEGER, 10, 0, &value, nullptr, layer);
        // The bound variable is itself the loop counter, so the rows are 10, 11 and 12, with the
        // sum 33. Had the binding copied the 10, the sum would be 30.
        for (value = 10; value < 13; ++value)
            ASSERT_EQ(stmt.SQLExecute(), 0) << (boxes.empty() ? "" : boxes[0]);
    }
    // A second connection sees committed rows only, so the sum also proves that the inserts were
    // committed without an explicit commit.
    auto other = Connect();
    EXPECT_EQ(SelectInt(*other, "SELECT sum(n) FROM bulk"), 33) << "visible to another connection";
}

// One record written row after row, its values changed between the inserts and a refused value
// among them: every row holds the values the record had at its insert.
TEST_F(Backend, OneRecordInsertedRowAfterRowStoresTheValuesOfEachInsert) {
    auto db = Connect();
    {
        ODBCSTMT create(*db);
        ASSERT_EQ(create.SQLCreateTable(M_ENHEDER), 0);
    }
    const std::string names[] = {"Kilo", "Tønde æøå", "Liter 'x'", "Hektar"};
    const auto fill = [&](gen6::TRec_M_ENHEDER& unit, int i) {
        // Clearing the record first also ends the text: the memcpy below copies no terminator, and
        // "Hektar" would otherwise keep the tail of the longer name before it.
        unit = {};
        unit.ENH_ID = i + 1;
        const std::string name = Utf8ToCp1252(names[i]);
        std::memcpy(unit.ENH_BETEGNELSE, name.data(), name.size());
        unit.ENH_BASISENHED_ID = 10 * i;
        // Quarters are exact in binary and short in decimal, so they compare equal even through a
        // driver that gives 15 digits.
        unit.ENH_FAKTOR = 0.25 + i;
        unit.ENH_ENHANVTIL = i % 2;
    };
    {
        ODBCSTMT write(*db);
        gen6::TRec_M_ENHEDER unit{};
        for (int i = 0; i < 4; ++i) {
            fill(unit, i);
            ASSERT_EQ(write.SQLInsert(M_ENHEDER, &unit), 0) << i;
            // The refusal falls between good rows, so rows 3 and 4 show whether it left anything
            // behind in the statement.
            if (i == 1) {
                // A text that fills its field to the last byte is refused; the next row is whole.
                SetRaiseODBCErrors(false, layer);
                std::memset(unit.ENH_BETEGNELSE, 'x', sizeof unit.ENH_BETEGNELSE);
                // Were the refused row stored, its number 99 would sort it last, where the limit
                // on rows in the loop below catches it.
                unit.ENH_ID = 99;
                EXPECT_FALSE(ODBCSucceeded(write.SQLInsert(M_ENHEDER, &unit)));
                // Raising is switched on again and the boxes are emptied, so the last check of the
                // test covers what comes after the refusal.
                SetRaiseODBCErrors(true, layer);
                boxes.clear();
            }
        }
    }
    ODBCSTMT read(*db);
    gen6::TRec_M_ENHEDER row{};
    int rows = 0;
    // SQLSelect delivers the first row and each SQLFetch the next; the end of the data makes
    // Succeeded false and ends the loop.
    for (read.SQLSelect(M_ENHEDER, &row, " order by ENH_ID"); read.Succeeded(); read.SQLFetch(), ++rows) {
        ASSERT_LT(rows, 4) << "no row of the refused insert";
        gen6::TRec_M_ENHEDER expected{};
        // The expected record is rebuilt from the row number: row 2 must hold ENH_ID 3, "Liter
        // 'x'", 20, 2.25 and 0.
        fill(expected, rows);
        EXPECT_EQ(row.ENH_ID, expected.ENH_ID);
        EXPECT_STREQ(row.ENH_BETEGNELSE, expected.ENH_BETEGNELSE) << rows;
        EXPECT_EQ(row.ENH_BASISENHED_ID, expected.ENH_BASISENHED_ID);
        EXPECT_EQ(row.ENH_FAKTOR, expected.ENH_FAKTOR);
        EXPECT_EQ(row.ENH_ENHANVTIL, expected.ENH_ENHANVTIL);
    }
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(Backend, RowCountTellsHowManyRowsChanged) {
    auto db = Connect();
    Exec(*db, "CREATE TABLE rows_table (k integer, v integer)");
    // k takes the values 0, 1, 0, 1, so the update below changes two rows.
    for (int k = 0; k < 4; ++k)
        Exec(*db, "INSERT INTO rows_table VALUES (" + std::to_string(k % 2) + ", 0)");
    ODBCSTMT stmt(*db);
    stmt.SQLExecDirect("UPDATE rows_table SET v = 1 WHERE k = 1");
    SQLLEN rows = -1;
    EXPECT_EQ(stmt.SQLRowCount(rows), 0);
    EXPECT_EQ(rows, 2);
    stmt.SQLCancel();
    // No row matches. That must not raise an error, and the count must become 0 instead of keeping
    // the 2 of the update.
    stmt.SQLExecDirect("DELETE FROM rows_table WHERE k = 7");
    stmt.SQLRowCount(rows);
    EXPECT_EQ(rows, 0);
}

TEST_F(Backend, TwoConnectionsAtOnceShareTheEnvironment) {
    auto first = Connect();
    auto second = Connect();
    EXPECT_EQ(layer.ODBCEnvUsers, 2);
    // Each connection must see what the other wrote without a commit in between, so a statement
    // outside a transaction has to commit by itself. The sum is 5 + 6 = 11.
    Exec(*first, "CREATE TABLE shared_table (n integer)");
    Exec(*first, "INSERT INTO shared_table VALUES (5)");
    EXPECT_EQ(SelectInt(*second, "SELECT n FROM shared_table"), 5);
    Exec(*second, "INSERT INTO shared_table VALUES (6)");
    EXPECT_EQ(SelectInt(*first, "SELECT sum(n) FROM shared_table"), 11);
    // The environment outlives the first connection, because the second still uses it, and is
    // freed with the last one.
    first.reset();
    EXPECT_NE(layer.ODBCEnvHandle, nullptr);
    second.reset();
    EXPECT_EQ(layer.ODBCEnvHandle, nullptr);
}

TEST_F(Backend, AWrongConnectStringIsReportedWithoutItsPassword) {
    // The fixture answers "broken" with a connect string that holds a password. The constructor
    // does not throw, even though the layer raises errors; the failure shows in Succeeded and in
    // the boxes.
    ODBCdbCl db("broken", "admin", "", layer);
    EXPECT_FALSE(db.Succeeded());
    EXPECT_FALSE(db.IsAccess());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("ODBC RETCODE: SQL_ERROR\r\nSqlstate: ", 0), 0u) << boxes[0];
    // All boxes are searched, since a driver may report several diagnostics and any of them could
    // repeat the connect string.
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("NotThePassword42"), std::string::npos) << box;
}

TEST_F(Backend, AnUnconfiguredDataSourceIsOpenedByNameAndFailsCleanly) {
    // The fixture has no connect string for this name, so the driver manager must look it up
    // itself. IM002 is its state for a data source name it does not find.
    ODBCdbCl db("no_such_dsn_kv", "admin", "", layer);
    EXPECT_FALSE(db.Succeeded());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("IM002"), std::string::npos) << boxes[0];
}

// A write that meets a lock another session holds fails within the lock timeout, reported as a
// refused statement, and writes nothing; once the lock is gone the same write goes through.
TEST_F(Backend, AWriteWaitsForALockOnlyUntilTheTimeout) {
    // The timeout must be set before the first Connect, which reads connectString at that moment.
    // PostgreSQL takes it from the layer, SQLite from the connect string.
    if (Postgres())
        layer.LockTimeoutMs = 300;
    else
        connectString = SQLiteConnectString(databaseFile, true, 300);
    auto holder = Connect();
    auto writer = Connect();
    {
        ODBCSTMT create(*holder);
        ASSERT_EQ(create.SQLCreateTable(M_STRUKVERS), 0);
    }
    // The open transaction keeps the lock after the next statement has finished; without it the
    // lock would be gone before the writer tries.
    Exec(*holder, "BEGIN");
    // PostgreSQL locks the table itself. SQLite has no such statement, but an uncommitted insert
    // keeps other connections from writing to the database.
    Exec(*holder, Postgres() ? "LOCK TABLE M_STRUKVERS IN ACCESS EXCLUSIVE MODE"
                             : "INSERT INTO M_STRUKVERS VALUES (1)");
    // The refusal is now returned as a code, which lets the test go on to read the report.
    SetRaiseODBCErrors(false, layer);
    boxes.clear();
    gen6::TRec_M_STRUKVERS version{19};
    {
        ODBCSTMT write(*writer);
        EXPECT_FALSE(ODBCSucceeded(write.SQLInsert(M_STRUKVERS, &version)));
    }
    ASSERT_FALSE(boxes.empty()) << "the refused write is reported";
    // The wording looked for may stand in the first or the second box, so both are joined.
    const std::string report = boxes[0] + (boxes.size() > 1 ? boxes[1] : "");
    EXPECT_NE(report.find(Postgres() ? "Databasen er i brug af en anden og blev ikke ledig inden for 300 ms"
                                     : "locked"),
              std::string::npos)
        << report;
    // The PostgreSQL server's own English wording must not reach the user beside the layer's
    // Danish text.
    EXPECT_EQ(report.find("lock timeout"), std::string::npos) << report;
    // The rollback also removes the holder's own row, so on both backends the count below is 0
    // unless the refused write left something.
    Exec(*holder, Postgres() ? "COMMIT" : "ROLLBACK");
    EXPECT_EQ(SelectInt(*writer, "SELECT count(*) FROM M_STRUKVERS"), 0) << "nothing of the refused row";
    boxes.clear();
    ODBCSTMT write(*writer);
    // The same record goes through once the lock is gone, on the connection that was refused
    // before, so the timeout has not spoiled it.
    EXPECT_TRUE(ODBCSucceeded(write.SQLInsert(M_STRUKVERS, &version))) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(SelectInt(*writer, "SELECT count(*) FROM M_STRUKVERS"), 1);
}

} // namespace
} // namespace kv
