// SQLite files, through the layer's own connection and through the SQLite3 ODBC driver: a
// missing file, a locked file, file names that try to add attributes to the connect string, the
// diagnostics of refused statements, transactions, and a result read to its end freeing the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "platform/code_page.h"
#include "platform/file_date_text_test_support.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

class SQLiteFile : public test::OdbcBackendTest {
protected:
    std::vector<std::filesystem::path> FolderContents() const {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A fresh file whose table holds the rows 1 to 4 in its one integer column.
    void FreshFileWithRowsOneToFour(const std::string& table, const std::string& column) const {
        std::filesystem::remove(databaseFile);
        SqliteDatabase setup(databaseFile, SqliteOpenMode::Create, 1000);
        setup.Exec("CREATE TABLE " + table + " (" + column + " integer)");
        setup.Exec("INSERT INTO " + table + " VALUES (1), (2), (3), (4)");
    }
    // body's answer, run in a child process on a connection of its own that neither raises nor
    // shows its errors: 10 when that connection failed, 20 when an exception left body, -1 when
    // the child ended by a signal.
    int ExitCodeOfAChild(const std::function<int(ODBCdbCl&)>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            int code = 10;
            try {
                ODBCdbCl db(DataSource, "admin", "", layer);
                SetRaiseODBCErrors(false, layer);
                SetShowODBCErrors(false, layer);
                if (db.Succeeded())
                    code = body(db);
            } catch (...) {
                code = 20;
            }
            ::_exit(code);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    // Runs sql on a connection of its own that waits 200 ms for a lock; what it failed with, else "".
    std::string WriteFromAnotherConnection(const char* sql) const {
        try {
            SqliteDatabase writer(databaseFile, SqliteOpenMode::ExistingOnly, 200);
            writer.Exec(sql);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(SQLiteFile, AMissingFileIsReportedAndNotCreated) {
    connectString = SQLiteConnectString(folder / "menudb.mdb");
    {
        ODBCdbCl db(DataSource, "admin", "", layer);
        EXPECT_FALSE(db.Succeeded());
        EXPECT_EQ(db.LastReturnCode(), ODBCError);
        ODBCSTMT stmt(db);
        EXPECT_FALSE(stmt.Succeeded()) << "a statement on a connection that did not open";
        SetRaiseODBCErrors(false, layer);
        EXPECT_EQ(stmt.SQLExecDirect("SELECT 1"), ODBCInvalidHandle);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("ODBC RETCODE: SQL_ERROR\r\nSqlstate: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(SQLiteDriver()
                                ? "connect failed"
                                : "Databasefilen " + (folder / "menudb.mdb").string() + " findes ikke"),
              std::string::npos)
        << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(folder / "menudb.mdb"));
}

TEST_F(SQLiteFile, TableOperationsOnAMissingFileFailWithoutCreatingIt) {
    connectString = SQLiteConnectString(folder / "markdb.mdb");
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_FALSE(db.Succeeded());
    SetRaiseODBCErrors(false, layer);
    ODBCSTMT stmt(db);
    TRec_M_STRUKVERS vers{18};
    EXPECT_EQ(stmt.SQLCreateTable(M_STRUKVERS), ODBCInvalidHandle);
    EXPECT_EQ(stmt.SQLInsert(M_STRUKVERS, &vers), ODBCInvalidHandle);
    EXPECT_EQ(stmt.SQLSelect(M_STRUKVERS, &vers, ""), ODBCInvalidHandle);
    EXPECT_EQ(stmt.SQLUpdate(M_STRUKVERS, &vers), ODBCInvalidHandle);
    EXPECT_EQ(stmt.SQLDelete(M_STRUKVERS, &vers), ODBCInvalidHandle);
    EXPECT_EQ(vers.STV_STRUKVERS, 18);
    EXPECT_FALSE(std::filesystem::exists(folder / "markdb.mdb"));
}

TEST_F(SQLiteFile, ANameWithSeparatorsOpensExactlyThatFile) {
    const std::filesystem::path odd = folder / "ø;NoCreat=0;x}{y.mdb";
    std::ofstream(odd).close();
    connectString = SQLiteConnectString(odd);
    {
        ODBCdbCl db(DataSource, "admin", "", layer);
        ASSERT_TRUE(db.Succeeded()) << connectString << (boxes.empty() ? "" : boxes[0]);
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect("CREATE TABLE marker (n integer)");
    }
    EXPECT_GT(std::filesystem::file_size(odd), 0u) << "the table went into the odd file";
    EXPECT_EQ(FolderContents(), (std::vector<std::filesystem::path>{"test.mdb", odd.filename()}));
}

TEST_F(SQLiteFile, ANameCannotSwitchCreationOnForAMissingFile) {
    connectString = SQLiteConnectString(folder / "gone.mdb;NoCreat=0");
    ODBCdbCl db(DataSource, "admin", "", layer);
    EXPECT_FALSE(db.Succeeded());
    EXPECT_EQ(FolderContents(), std::vector<std::filesystem::path>{"test.mdb"});
}

TEST_F(SQLiteFile, ALockedFileRefusesTheWriteWithAReportAndKeepsNoPartOfIt) {
    connectString = SQLiteConnectString(databaseFile, true, 100);
    ODBCdbCl holder(DataSource, "admin", "", layer);
    ASSERT_TRUE(holder.Succeeded());
    ODBCSTMT hold(holder);
    ASSERT_TRUE(ODBCSucceeded(hold.SQLCreateTable(M_STRUKVERS)));
    ODBCdbCl writer(DataSource, "admin", "", layer);
    ASSERT_TRUE(writer.Succeeded());
    ODBCSTMT write(writer);
    ASSERT_TRUE(ODBCSucceeded(hold.SQLExecDirect("BEGIN EXCLUSIVE")));

    SetRaiseODBCErrors(false, layer);
    boxes.clear();
    TRec_M_STRUKVERS vers{18};
    EXPECT_FALSE(ODBCSucceeded(write.SQLInsert(M_STRUKVERS, &vers)));
    ASSERT_FALSE(boxes.empty()) << "the refused write is reported";
    EXPECT_NE(boxes[0].find("Sqlstate: S1000\r\nNative Error: 5\r\n"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(SQLiteDriver()
                                ? "database is locked"
                                : "Databasen er i brug af en anden og blev ikke ledig inden for 100 ms"),
              std::string::npos)
        << boxes[0];

    ASSERT_TRUE(ODBCSucceeded(hold.SQLExecDirect("COMMIT")));
    TDynSQL count("count", writer);
    int32_t rows = -1;
    count.AddColumn("n", &rows, 'I');
    ASSERT_TRUE(ODBCSucceeded(count.Execute("SELECT COUNT(*) FROM M_STRUKVERS")));
    EXPECT_EQ(rows, 0) << "nothing of the refused row was written";
    EXPECT_TRUE(ODBCSucceeded(write.SQLInsert(M_STRUKVERS, &vers))) << "the file is writable again";
}

TEST_F(SQLiteFile, AFileThatMayBeCreatedIsCreated) {
    connectString = SQLiteConnectString(folder / "new.mdb", false);
    ODBCdbCl db(DataSource, "admin", "", layer);
    EXPECT_TRUE(db.Succeeded());
    EXPECT_TRUE(std::filesystem::exists(folder / "new.mdb"));
}

// Each failure keeps the driver's state and native error (SQLite's code); the layer's own
// connection says what went wrong in Danish and gives SQLite's words behind.
TEST_F(SQLiteFile, RefusedStatementsAreReportedWithTheirSQLiteCode) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    {
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect("CREATE TABLE t (k integer primary key, v varchar(3) not null)");
        stmt.SQLExecDirect("INSERT INTO t VALUES (1, 'a')");
    }
    SetRaiseODBCErrors(false, layer);
    struct Case {
        const char* sql;
        int native;
        const char* danish;
        const char* sqlite;
    };
    const Case cases[] = {
        {"INSERT INTO t VALUES (1, 'b')", 19, "Der findes allerede en række med samme nøgle",
         "UNIQUE constraint failed: t.k"},
        {"INSERT INTO t VALUES (2, NULL)", 19, "Et felt, der skal være udfyldt, er tomt",
         "NOT NULL constraint failed: t.v"},
        {"SELECT * FROM absent", 1, "Tabellen findes ikke i databasen", "no such table: absent"},
        {"SELECT nope FROM t", 1, "Kolonnen findes ikke i tabellen", "no such column: nope"},
        {"SELEC 1", 1, "Fejl i SQL-sætningen", "syntax error"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        ODBCSTMT stmt(db);
        EXPECT_EQ(stmt.SQLExecDirect(c.sql), ODBCError) << c.sql;
        ASSERT_EQ(boxes.size(), 1u) << c.sql;
        EXPECT_NE(boxes[0].find("Sqlstate: S1000\r\nNative Error: " + std::to_string(c.native) + "\r\n"),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.sqlite), std::string::npos) << boxes[0];
        if (!SQLiteDriver()) {
            EXPECT_NE(boxes[0].find(std::string("Error message: ") + c.danish + " [SQLite: "),
                      std::string::npos)
                << boxes[0];
        }
    }
    TDynSQL count("count", db);
    int32_t rows = -1;
    count.AddColumn("n", &rows, 'I');
    ASSERT_EQ(count.Execute("SELECT COUNT(*) FROM t"), 0);
    EXPECT_EQ(rows, 1) << "no refused row was written";
}

// Values another program left in typed columns: a value the column's type cannot hold is refused
// with the column and the value, never read as another value (0, a cut real, a day that is not).
TEST_F(SQLiteFile, AValueThatDoesNotFitItsColumnIsRefusedWithColumnAndValue) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    {
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect("CREATE TABLE t (k integer, i integer, r double, d date)");
        stmt.SQLExecDirect("INSERT INTO t VALUES (1, 'abc', 1.5, '2004-05-01'), (2, 2.5, 'x', '2004-05-01'), "
                           "(3, 7, 2.0, '2004-02-30'), (4, 9999999999, 1.0, '2004-05-01'), "
                           "(5, '12', '2.5', '2004-02-29'), (6, 3.0, 4, '2004-05-01'), "
                           "(7, 'abc', 1.0, '2004-02-30')");
    }
    SetRaiseODBCErrors(false, layer);
    const struct {
        int key;
        const char* report; // empty: read as stored
    } cases[] = {
        {1, "Kolonne 1 (i) holder ikke et helt tal: 'abc'"},
        {2, "Kolonne 1 (i) holder ikke et helt tal: '2.5'"},
        {3, "Kolonne 3 (d) holder ingen dato: '2004-02-30'"},
        {4, "Tallet i kolonne 1 (i) er for stort: '9999999999'"},
        {5, ""},
        {6, ""},
    };
    // Outside a transaction the rows are read whole at execute; inside one each is stepped as
    // it is fetched.
    for (const bool inATransaction : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.key) + (inATransaction ? ", in a transaction" : ""));
            ASSERT_EQ(
                layer.ODBC().SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT,
                                                 inATransaction ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON),
                0);
            boxes.clear();
            int32_t i = 0;
            double r = 0;
            TDateRec d{};
            TDynSQL q("q", db);
            q.AddColumn("i", &i, 'I');
            q.AddColumn("r", &r, 'R');
            q.AddColumn("d", &d, 'D');
            const RETCODE rc = q.Execute("SELECT i, r, d FROM t WHERE k = " + std::to_string(c.key));
            if (*c.report == 0) {
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(i, c.key == 5 ? 12 : 3);
                EXPECT_EQ(r, c.key == 5 ? 2.5 : 4.0);
                continue;
            }
            EXPECT_NE(rc, 0);
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find(c.report), std::string::npos) << boxes[0];
        }
    }
    ASSERT_EQ(layer.ODBC().SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), 0);
    boxes.clear();
    double r = 0;
    TDynSQL q("q", db);
    q.AddColumn("r", &r, 'R');
    EXPECT_NE(q.Execute("SELECT r FROM t WHERE k = 2"), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Kolonne 1 (r) holder ikke et tal: 'x'"), std::string::npos) << boxes[0];

    // Of two values at fault the first column's is told first, whatever their types.
    boxes.clear();
    TDateRec d{};
    int32_t i = 0;
    TDynSQL both("both", db);
    both.AddColumn("d", &d, 'D');
    both.AddColumn("i", &i, 'I');
    EXPECT_NE(both.Execute("SELECT d, i FROM t WHERE k = 7"), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Kolonne 1 (d) holder ingen dato: '2004-02-30'"), std::string::npos) << boxes[0];
}

// Another program's dates held as text: a date and a time-stamp column read a text only in one
// of the files' forms, as a field does, read whole or stepped, by a free select or a table's
// record; any other text is refused naming column and text, never read as some other day.
TEST_F(SQLiteFile, ADateOrTimeStampColumnReadsOnlyTheFilesForms) {
    {
        SqliteDatabase setup(databaseFile, SqliteOpenMode::Create, 1000);
        setup.Exec("CREATE TABLE t (k integer, d date, s timestamp)");
        SqliteStatement insert(setup, "INSERT INTO t VALUES (?, ?, ?)");
        int key = 0;
        for (const test::TFileDateCase& c : test::FileDateCases) {
            insert.BindInt64(1, key++);
            insert.BindText(2, c.text);
            insert.BindText(3, c.text);
            insert.Step();
            insert.Reset();
        }
    }
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    {
        ODBCSTMT create(db);
        ASSERT_EQ(create.SQLCreateTable(M_BIMAAL), 0);
        ASSERT_EQ(create.SQLExecDirect("INSERT INTO M_BIMAAL (BIM_PCPAFGR, BIM_NORMTID, BIM_OPTID) "
                                       "SELECT k, d, s FROM t"),
                  0);
    }
    SetRaiseODBCErrors(false, layer);
    for (const bool inATransaction : {false, true}) {
        ASSERT_EQ(layer.ODBC().SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT,
                                                   inATransaction ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON),
                  0);
        int key = 0;
        for (const test::TFileDateCase& c : test::FileDateCases) {
            SCOPED_TRACE(std::string("'") + c.text + "'" + (inATransaction ? ", in a transaction" : ""));
            const std::string where = " WHERE k = " + std::to_string(key);
            const TFileDateTime& v = c.value;
            const TDateRec date{int16_t(v.year), uint16_t(v.month), uint16_t(v.day)};
            const TTimeStampRec stamp{int16_t(v.year),   uint16_t(v.month),  uint16_t(v.day),
                                      uint16_t(v.hour),  uint16_t(v.minute), uint16_t(v.second),
                                      uint32_t(v.millisecond) * 1000000u};
            for (const char* column : {"d", "s"}) {
                boxes.clear();
                TDateRec d{};
                TTimeStampRec ts{};
                TDynSQL q("q", db);
                if (*column == 'd')
                    q.AddColumn("d", &d, 'D');
                else
                    q.AddColumn("s", &ts, 'S');
                const RETCODE rc = q.Execute(std::string("SELECT ") + column + " FROM t" + where);
                if (c.date) {
                    EXPECT_EQ(rc, 0) << column << ": " << (boxes.empty() ? "" : boxes[0]);
                    if (*column == 'd')
                        EXPECT_EQ(d, date);
                    else
                        EXPECT_EQ(ts, stamp);
                } else {
                    EXPECT_NE(rc, 0) << column;
                    const std::string refusal = std::string("Kolonne 1 (") + column + ") holder " +
                                                (*column == 'd' ? "ingen dato" : "intet tidspunkt") + ": '" +
                                                c.text + "'";
                    ASSERT_FALSE(boxes.empty()) << column;
                    EXPECT_NE(boxes[0].find(refusal), std::string::npos) << boxes[0];
                }
            }
            boxes.clear();
            TRec_M_BIMAAL rec{};
            ODBCSTMT stmt(db);
            const RETCODE rc = stmt.SQLSelect(M_BIMAAL, &rec, "WHERE BIM_PCPAFGR = " + std::to_string(key));
            EXPECT_EQ(rc == 0, c.date) << "the record: " << (boxes.empty() ? "" : boxes[0]);
            if (c.date) {
                EXPECT_EQ(rec.BIM_NORMTID, date);
                EXPECT_EQ(rec.BIM_OPTID, stamp);
            }
            ++key;
        }
    }
    ASSERT_EQ(layer.ODBC().SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), 0);
}

// A column bound again between two fetches of one result takes the next row as its new binding
// says: another buffer, another type, or none once unbound.
TEST_F(SQLiteFile, AColumnBoundAgainBetweenFetchesTakesTheNextRowAsItsNewBinding) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    ODBCSTMT stmt(db);
    stmt.SQLExecDirect("CREATE TABLE t (k integer, n integer)");
    stmt.SQLExecDirect("INSERT INTO t VALUES (1, 10), (2, 20), (3, 30), (4, 40)");
    const TODBCDriverManager& odbc = layer.ODBC();
    const HSTMT h = stmt.StatementHandle();
    std::string select = "SELECT k, n FROM t ORDER BY k";
    ASSERT_EQ(odbc.SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(select.data()), SQL_NTS), SQL_SUCCESS);
    int32_t key = 0;
    int32_t whole = 0;
    SQLLEN keyLength = 0;
    SQLLEN length = 0;
    ASSERT_EQ(odbc.SQLBindCol(h, 1, SQL_C_LONG, &key, sizeof key, &keyLength), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(h, 2, SQL_C_LONG, &whole, sizeof whole, &length), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLFetch(h), SQL_SUCCESS);
    EXPECT_EQ(whole, 10);

    char text[8] = {};
    ASSERT_EQ(odbc.SQLBindCol(h, 2, SQL_C_CHAR, text, sizeof text, &length), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(text, "20");
    EXPECT_EQ(length, 2);
    EXPECT_EQ(whole, 10) << "the buffer bound before is left alone";

    double real = 0;
    ASSERT_EQ(odbc.SQLBindCol(h, 2, SQL_C_DOUBLE, &real, sizeof real, &length), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLFetch(h), SQL_SUCCESS);
    EXPECT_EQ(real, 30.0);
    EXPECT_STREQ(text, "20");

    ASSERT_EQ(odbc.SQLFreeStmt(h, SQL_UNBIND), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLFetch(h), SQL_SUCCESS);
    EXPECT_EQ(key, 3) << "an unbound column is not written";
    EXPECT_EQ(real, 30.0);
    EXPECT_EQ(odbc.SQLFetch(h), SQL_NO_DATA_FOUND);
}

// Every C type a parameter may have is stored as its value; any other is refused, naming it.
TEST_F(SQLiteFile, EachParameterTypeIsStoredAsItsValueAndAnyOtherIsRefused) {
    if (SQLiteDriver())
        GTEST_SKIP() << "the SQLite3 driver binds parameters in its own way";
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    int32_t whole = -123456;
    int16_t small = -7;
    double real = 2.5;
    char text[] = "æø \"x'";
    TDateRec date{2004, 5, 7};
    TTimeStampRec stamp{2004, 5, 7, 13, 14, 15, 500000000};
    unsigned char bit = 1;
    const struct {
        int16_t cType;
        int16_t sqlType;
        SQLULEN precision;
        void* value;
        const char* stored; // empty: refused
    } cases[] = {
        {SQL_C_LONG, SQL_INTEGER, 10, &whole, "integer:-123456"},
        {SQL_C_SLONG, SQL_INTEGER, 10, &whole, "integer:-123456"},
        {SQL_C_SHORT, SQL_SMALLINT, 5, &small, "integer:-7"},
        {SQL_C_SSHORT, SQL_SMALLINT, 5, &small, "integer:-7"},
        {SQL_C_DOUBLE, SQL_DOUBLE, 15, &real, "real:2.5"},
        {SQL_C_CHAR, SQL_VARCHAR, 20, text, "text:æø \"x'"},
        {SQL_C_DATE, SQL_DATE, 10, &date, "text:2004-05-07"},
        {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, &date, "text:2004-05-07"},
        // The fraction is cut below a column size of 21 and kept from 21 on.
        {SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19, &stamp, "text:2004-05-07 13:14:15.000"},
        {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, &stamp, "text:2004-05-07 13:14:15.000"},
        {SQL_C_TIMESTAMP, SQL_TIMESTAMP, 20, &stamp, "text:2004-05-07 13:14:15.000"},
        {SQL_C_TIMESTAMP, SQL_TIMESTAMP, 21, &stamp, "text:2004-05-07 13:14:15.500"},
        {SQL_C_BIT, SQL_BIT, 1, &bit, ""},
    };
    SetRaiseODBCErrors(false, layer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cType);
        boxes.clear();
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect("DROP TABLE IF EXISTS p");
        stmt.SQLExecDirect("CREATE TABLE p (v)");
        SQLCHAR sql[] = "INSERT INTO p VALUES (?)";
        stmt.SetObjectText("p");
        stmt.SetLastReturnCode(layer.ODBC().SQLPrepare(stmt.StatementHandle(), sql, SQL_NTS));
        ASSERT_TRUE(stmt.CheckError());
        ASSERT_EQ(SetParamChecked(stmt.StatementHandle(), 1, c.cType, c.sqlType, c.precision, 0, c.value,
                                  nullptr, layer),
                  0);
        const RETCODE rc = stmt.SQLExecute();
        std::vector<char> stored(64, 0);
        TDynSQL read("read", db);
        read.AddColumn("v", stored.data(), 'C', 60);
        const RETCODE readRc = read.Execute("SELECT typeof(v) || ':' || v FROM p");
        if (*c.stored == 0) {
            EXPECT_NE(rc, 0);
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find("har en type, som ikke understøttes (" + std::to_string(c.cType) + ")"),
                      std::string::npos)
                << boxes[0];
            EXPECT_EQ(readRc, ODBCNoDataFound) << "nothing was inserted";
            continue;
        }
        EXPECT_EQ(rc, 0) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(readRc, 0);
        EXPECT_EQ(std::string(stored.data()), Utf8ToCp1252(c.stored));
    }
}

// The same through a table's record: the select fails on the row and is raised naming the table;
// the report names column and value.
TEST_F(SQLiteFile, ARecordsValueThatDoesNotFitIsRefusedWithTableColumnAndValue) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    ODBCSTMT setup(db);
    ASSERT_TRUE(ODBCSucceeded(setup.SQLCreateTable(M_STRUKVERS)));
    const struct {
        std::string stored;
        const char* report; // empty: read as the number
        int32_t read;
    } cases[] = {
        {"'12'", "", 12},
        {"3.0", "", 3},
        {"'abc'", "1 (STV_STRUKVERS) holder ikke et helt tal: 'abc'", 0},
        {"2.5", "1 (STV_STRUKVERS) holder ikke et helt tal: '2.5'", 0},
        {"9999999999", "kolonne 1 (STV_STRUKVERS) er for stort: '9999999999'", 0},
        // Kept as the real 7.8e79 by the column's affinity.
        {"'" + std::string(80, '7') + "'", "1 (STV_STRUKVERS) holder ikke et helt tal", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(setup.SQLExecDirect("DELETE FROM M_STRUKVERS"), 0);
        ASSERT_EQ(setup.SQLExecDirect("INSERT INTO M_STRUKVERS VALUES (" + c.stored + ")"), 0);
        boxes.clear();
        ODBCSTMT select(db);
        TRec_M_STRUKVERS vers{};
        std::string raised;
        RETCODE rc = 0;
        try {
            rc = select.SQLSelect(M_STRUKVERS, &vers, "");
        } catch (const EKvFatalErr& e) {
            raised = e.what();
        }
        if (*c.report == 0) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(raised, "");
            EXPECT_EQ(vers.STV_STRUKVERS, c.read);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_NE(raised.find("Objekt: M_STRUKVERS"), std::string::npos) << raised;
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes[0].find(c.report), std::string::npos) << boxes[0];
    }
}

// A result read to its end holds no lock on the file, so another connection (another program)
// can write at once; a statement that ran a select can drop the table it read.
TEST_F(SQLiteFile, AResultReadToItsEndLeavesTheFileFree) {
    connectString = SQLiteConnectString(databaseFile, true, 200);
    ODBCdbCl reader(DataSource, "admin", "", layer);
    ODBCdbCl writer(DataSource, "admin", "", layer);
    ASSERT_TRUE(reader.Succeeded() && writer.Succeeded());
    ODBCSTMT setup(writer);
    setup.SQLExecDirect("CREATE TABLE t (n integer)");
    setup.SQLExecDirect("INSERT INTO t VALUES (1)");
    setup.SQLExecDirect("INSERT INTO t VALUES (2)");

    TDynSQL count("count", reader); // kept open, as a form keeps its query
    int32_t rows = -1;
    count.AddColumn("n", &rows, 'I');
    ASSERT_EQ(count.Execute("SELECT COUNT(*) FROM t"), 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(count.Fetch(), ODBCNoDataFound);
    EXPECT_EQ(setup.SQLExecDirect("INSERT INTO t VALUES (3)"), 0) << "the one row read frees the file";

    TDynSQL all("all", reader);
    int32_t n = 0;
    all.AddColumn("n", &n, 'I');
    int read = 0;
    for (RETCODE rc = all.Execute("SELECT n FROM t ORDER BY n"); rc == 0; rc = all.Fetch())
        ++read;
    EXPECT_EQ(read, 3);
    EXPECT_EQ(setup.SQLExecDirect("DELETE FROM t WHERE n = 3"), 0);
    EXPECT_EQ(setup.SQLExecDirect("DROP TABLE t"), 0) << "the writer's own select is done with the table";
}

// A select left open whose result outgrows the memory the program may still take: the fetches
// end with an error, never with "no more rows" after part of them, and the connection reads on
// once there is room again.
TEST_F(SQLiteFile, AResultLargerThanTheMemoryLeftEndsInAnErrorNotInFewerRows) {
    constexpr int Rows = 40000;
    {
        SqliteDatabase setup(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        setup.Exec("CREATE TABLE big (n integer, t text)");
        setup.Exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                   std::to_string(Rows) + ") INSERT INTO big SELECT n, printf('%.2000c', 'x') FROM r");
    }
    const int exitCode = ExitCodeOfAChild([](ODBCdbCl& db) {
        // Room for 16 MB more than the process has mapped: the 80 MB of texts do not fit.
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        rlimit limit{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16 << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        int read = 0;
        RETCODE rc = 0;
        {
            TDynSQL all("all", db);
            int32_t n = 0;
            all.AddColumn("n", &n, 'I');
            for (rc = all.Execute("SELECT n, t FROM big ORDER BY n"); rc == 0; rc = all.Fetch())
                ++read;
        }
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_AS, &limit);
        if (read == Rows)
            return 11; // the memory was not short after all
        if (rc == ODBCNoDataFound)
            return 12; // fewer rows, told as the end of the result
        TDynSQL count("count", db);
        int32_t rows = 0;
        count.AddColumn("n", &rows, 'I');
        return count.Execute("SELECT COUNT(*) FROM big") == 0 && rows == Rows ? 0 : 13;
    });
    EXPECT_EQ(exitCode, 0);
}

// A select whose result is only partly fetched, in another process that keeps it open (as a form
// keeps its query): that process holds no read lock, and a write here needs no wait.
TEST_F(SQLiteFile, AnUnfinishedSelectInAnotherProcessLeavesTheFileFreeForAWrite) {
    {
        SqliteDatabase setup(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        setup.Exec("CREATE TABLE t (n integer)");
        setup.Exec("INSERT INTO t VALUES (1), (2), (3), (4)");
    }
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ODBCdbCl reader(DataSource, "admin", "", layer);
        TDynSQL rows("rows", reader);
        int32_t n = 0;
        rows.AddColumn("n", &n, 'I');
        const char answer = reader.Succeeded() && rows.Execute("SELECT n FROM t ORDER BY n") == 0 && n == 1 ? 'j' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char go = 0;
        (void)!::read(done[0], &go, 1); // the result stays open until the writer has written
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'j') << "the other process read its first row";
    const std::string error = WriteFromAnotherConnection("INSERT INTO t VALUES (5)");
    (void)!::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(error, "") << "the write waited for the other process's read lock";
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

// Whatever runs on the connection while a select of a transaction is half fetched changes neither
// the rest of its rows nor how long the file stays locked: the rows are those of its execute, and
// once the transaction ends another program writes at once.
TEST_F(SQLiteFile, ASelectFetchedInATransactionKeepsTheRowsOfItsExecute) {
    connectString = SQLiteConnectString(databaseFile, true, 200);
    struct Case {
        const char* what;
        std::function<RETCODE(ODBCdbCl&, ODBCSTMT&)> meanwhile;
        bool endsTransaction = false;
    };
    const Case cases[] = {
        {"a row inserted", [](ODBCdbCl&, ODBCSTMT& s) { return s.SQLExecDirect("INSERT INTO t VALUES (5)"); }},
        {"the rows not fetched deleted", [](ODBCdbCl&, ODBCSTMT& s) { return s.SQLExecDirect("DELETE FROM t WHERE n > 1"); }},
        {"the transaction committed", [](ODBCdbCl&, ODBCSTMT& s) { return s.SQLCommit(); }, true},
        {"the transaction rolled back",
         [](ODBCdbCl& db, ODBCSTMT& s) {
             return s.Layer().ODBC().SQLTransact(s.Layer().ODBCEnvHandle, db.ConnectionHandle(), SQL_ROLLBACK);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFileWithRowsOneToFour("t", "n");
        ODBCdbCl db(DataSource, "admin", "", layer);
        ASSERT_TRUE(db.Succeeded());
        ASSERT_EQ(layer.ODBC().SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF), 0);
        ODBCSTMT other(db);
        TDynSQL rows("rows", db);
        int32_t n = 0;
        rows.AddColumn("n", &n, 'I');
        std::vector<int32_t> read;
        RETCODE rc = rows.Execute("SELECT n FROM t");
        ASSERT_EQ(rc, 0);
        read.push_back(n);
        EXPECT_EQ(c.meanwhile(db, other), 0);
        if (c.endsTransaction) {
            EXPECT_EQ(WriteFromAnotherConnection("INSERT INTO t VALUES (6)"), "")
                << "the transaction's end left the file locked";
        }
        for (rc = rows.Fetch(); rc == 0; rc = rows.Fetch())
            read.push_back(n);
        EXPECT_EQ(rc, ODBCNoDataFound);
        EXPECT_EQ(read, (std::vector<int32_t>{1, 2, 3, 4}));
    }
}

// A loop over a select's rows, however it ends, leaves the file free for another program's write
// at once; what the loop writes through its own connection changes none of the rows it reads.
TEST_F(SQLiteFile, ASelectLoopReadsTheRowsOfItsExecuteAndLeavesTheFileFreeHoweverItEnds) {
    connectString = SQLiteConnectString(databaseFile, true, 200);
    struct Case {
        const char* what;
        int stopAfter;         // rows handed to the loop before it stops; 0: to the end
        const char* meanwhile; // written through the loop's connection after its first row
        bool raises;
        std::vector<int32_t> read;
    };
    const Case cases[] = {
        {"to the end", 0, nullptr, false, {1, 2, 3, 4}},
        {"stopped after one row", 1, nullptr, false, {1}},
        {"stopped after three rows", 3, nullptr, false, {1, 2, 3}},
        {"a raise in the loop", 2, nullptr, true, {1, 2}},
        {"a row inserted by the loop", 0, "INSERT INTO M_STRUKVERS VALUES (5)", false, {1, 2, 3, 4}},
        {"the rows not read deleted by the loop",
         0,
         "DELETE FROM M_STRUKVERS WHERE STV_STRUKVERS > 1",
         false,
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFileWithRowsOneToFour("M_STRUKVERS", "STV_STRUKVERS");
        ODBCdbCl db(DataSource, "admin", "", layer);
        ASSERT_TRUE(db.Succeeded());
        ODBCSTMT select(db);
        ODBCSTMT write(db);
        TRec_M_STRUKVERS rec{};
        std::vector<int32_t> read;
        RETCODE rc = ODBCError;
        const auto eachRow = [&] {
            read.push_back(rec.STV_STRUKVERS);
            if (c.meanwhile != nullptr && read.size() == 1) {
                EXPECT_EQ(write.SQLExecDirect(c.meanwhile), 0);
            }
            if (c.raises && static_cast<int>(read.size()) == c.stopAfter)
                throw std::runtime_error("stop");
            return c.stopAfter == 0 || static_cast<int>(read.size()) < c.stopAfter;
        };
        try {
            rc = select.SQLSelectEach(M_STRUKVERS, &rec, " ORDER BY STV_STRUKVERS", eachRow);
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.raises);
        }
        EXPECT_EQ(read, c.read);
        if (!c.raises) {
            EXPECT_EQ(rc, c.stopAfter == 0 ? ODBCNoDataFound : 0);
        }
        EXPECT_EQ(WriteFromAnotherConnection("INSERT INTO M_STRUKVERS VALUES (9)"), "")
            << "the loop left the file locked";
    }
}

// A loop over a select that fails runs no row and answers the failure.
TEST_F(SQLiteFile, ASelectLoopOnAMissingTableRunsNoRow) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    SetRaiseODBCErrors(false, layer);
    ODBCSTMT select(db);
    TRec_M_STRUKVERS rec{};
    int rows = 0;
    EXPECT_FALSE(ODBCSucceeded(select.SQLSelectEach(M_STRUKVERS, &rec, "", [&] { return ++rows > 0; })));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(boxes.empty()) << "the failure is reported";
}

// A commit that fails for want of room: the group is rolled back, and the connection is as it
// was before the group, so the next group that is not committed leaves nothing behind either
// (the SQLite3 driver otherwise went on committing every later write by itself).
TEST_F(SQLiteFile, AfterACommitThatFailedForWantOfRoomTheNextGroupIsAllOrNothingAgain) {
    {
        SqliteDatabase setup(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        setup.Exec("CREATE TABLE t (n integer, text varchar(250))");
    }
    const int exitCode = ExitCodeOfAChild([this](ODBCdbCl& db) {
        int code = 0;
        // No room to grow: every write past the file's present size fails, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        const auto size = static_cast<rlim_t>(std::filesystem::file_size(databaseFile));
        rlimit limit{size, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        {
            TODBCTransaction full(db);
            ODBCSTMT stmt(db);
            for (int i = 0; i < 200; ++i)
                stmt.SQLExecDirect("INSERT INTO t VALUES (" + std::to_string(i) + ", '" +
                                   std::string(240, 'x') + "')");
            if (full.Commit())
                code = 11; // the disk was not full after all
        }
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        {
            TODBCTransaction dropped(db);
            ODBCSTMT stmt(db);
            stmt.SQLExecDirect("INSERT INTO t VALUES (1000, 'not committed')");
        }
        return code;
    });
    ASSERT_EQ(exitCode, 0);
    SqliteDatabase check(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
    SqliteStatement rows(check, "SELECT COUNT(*) FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.ColumnInt64(0), 0) << "neither the failed group nor the one left uncommitted is stored";
}

TEST_F(SQLiteFile, WithAutoCommitOffNothingIsKeptUntilTheCommit) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ODBCdbCl other(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded() && other.Succeeded());
    ODBCSTMT stmt(db);
    stmt.SQLExecDirect("CREATE TABLE t (n integer)");
    TODBCDriverManager& odbc = layer.ODBC();
    ASSERT_EQ(odbc.SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF), 0);
    stmt.SQLExecDirect("INSERT INTO t VALUES (1)");
    ASSERT_EQ(odbc.SQLTransact(layer.ODBCEnvHandle, db.ConnectionHandle(), SQL_ROLLBACK), 0);
    stmt.SQLExecDirect("INSERT INTO t VALUES (2)");
    ASSERT_EQ(stmt.SQLCommit(), 0);
    stmt.SQLExecDirect("INSERT INTO t VALUES (3)");
    ASSERT_EQ(odbc.SQLSetConnectOption(db.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), 0)
        << "switching auto-commit on commits";

    TDynSQL sum("sum", other);
    int32_t total = -1;
    sum.AddColumn("s", &total, 'I');
    ASSERT_EQ(sum.Execute("SELECT SUM(n) FROM t"), 0);
    EXPECT_EQ(total, 5);
}

// A file of another kind under a database's name (an Access file, a half-copied file) is never
// taken for an empty database: nothing is read from it or written to it.
TEST_F(SQLiteFile, AFileThatIsNotADatabaseIsRefused) {
    const std::filesystem::path other = folder / "markdb.mdb";
    const std::string content(4096, 'J');
    std::ofstream(other, std::ios::binary) << content;
    connectString = SQLiteConnectString(other);
    SetRaiseODBCErrors(false, layer);
    {
        ODBCdbCl db(DataSource, "admin", "", layer);
        if (db.Succeeded()) {
            ODBCSTMT stmt(db);
            EXPECT_EQ(stmt.SQLCreateTable(M_STRUKVERS), ODBCError);
        }
        if (!SQLiteDriver()) {
            EXPECT_FALSE(db.Succeeded()) << "the layer's own connection refuses it at once";
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find("Filen " + other.string() + " er ikke en database"), std::string::npos)
                << boxes[0];
        }
    }
    ASSERT_FALSE(boxes.empty());
    std::string bytes;
    std::ifstream(other, std::ios::binary) >> bytes;
    EXPECT_EQ(bytes, content) << "the file is as it was";
}

// One statement object running more texts than it keeps prepared, and the first of them again.
TEST_F(SQLiteFile, AStatementRunsMoreTextsThanItKeepsPrepared) {
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    ODBCSTMT stmt(db);
    ASSERT_EQ(stmt.SQLExecDirect("CREATE TABLE t (n integer)"), 0);
    ASSERT_EQ(stmt.SQLExecDirect("INSERT INTO t VALUES (0)"), 0);
    ASSERT_EQ(stmt.SQLExecDirect("INSERT INTO t VALUES (1)"), 0);
    // Keyed deletes write their keys as literals: each is a text of its own.
    for (int round = 0; round < 2; ++round) {
        for (int n = 2; n < 40; ++n) {
            ASSERT_EQ(stmt.SQLExecDirect("DELETE FROM t WHERE n = " + std::to_string(n)), 0) << n;
            SQLLEN rows = -1;
            ASSERT_EQ(stmt.SQLRowCount(rows), 0);
            EXPECT_EQ(rows, 0);
        }
    }
    ASSERT_EQ(stmt.SQLExecDirect("DELETE FROM t WHERE n = 1"), 0);
    SQLLEN rows = -1;
    ASSERT_EQ(stmt.SQLRowCount(rows), 0);
    EXPECT_EQ(rows, 1);
    TDynSQL count("count", db);
    int32_t left = -1;
    count.AddColumn("n", &left, 'I');
    ASSERT_EQ(count.Execute("SELECT COUNT(*) FROM t"), 0);
    EXPECT_EQ(left, 1);
}

// A select's statement kept prepared for the next select by its text, with other values: each
// reads what a fresh statement would, whatever changed between the two (the values, the rows, the
// table's columns), and two selects of one text open at once each read their own rows.
TEST_F(SQLiteFile, ASelectOnAStatementKeptPreparedReadsWhatAFreshOneReads) {
    {
        SqliteDatabase setup(databaseFile, SqliteOpenMode::Create, 1000);
        setup.Exec("CREATE TABLE t (k integer, v varchar(10)); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    }
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    auto read = [&db](const std::string& where) {
        char v[11] = "?";
        TDynSQL q("q", db);
        q.AddColumn("v", v, 'C', 10);
        std::string rows;
        for (q.Execute("SELECT v FROM t " + where); q.Succeeded(); q.Fetch())
            rows += v;
        return rows;
    };
    EXPECT_EQ(read("WHERE k = 1"), "a");
    EXPECT_EQ(read("WHERE k = 2"), "b");
    EXPECT_EQ(read("WHERE v = 'c'"), "c");
    EXPECT_EQ(read("WHERE v = 'a''b'"), "");
    EXPECT_EQ(read("WHERE k = 4"), "");
    {
        SqliteDatabase other(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("INSERT INTO t VALUES (4, 'd')");
    }
    EXPECT_EQ(read("WHERE k = 4"), "d") << "a row written since by another program";
    {
        SqliteDatabase other(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("DROP TABLE t; CREATE TABLE t (w varchar(10), v varchar(10), k integer);"
                   "INSERT INTO t VALUES ('x', 'e', 1)");
    }
    EXPECT_EQ(read("WHERE k = 1"), "e") << "the table made anew, its column v now second";

    char first[11] = "", second[11] = "";
    TDynSQL one("one", db), two("two", db);
    one.AddColumn("k", first, 'C', 10);
    two.AddColumn("k", second, 'C', 10);
    {
        SqliteDatabase other(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("INSERT INTO t VALUES ('y', 'f', 2), ('z', 'g', 3)");
    }
    ASSERT_EQ(one.Execute("SELECT w FROM t WHERE k >= 1 ORDER BY k"), 0);
    ASSERT_EQ(two.Execute("SELECT w FROM t WHERE k >= 2 ORDER BY k"), 0);
    EXPECT_STREQ(first, "x");
    EXPECT_STREQ(second, "y");
    one.Fetch();
    two.Fetch();
    EXPECT_STREQ(first, "y");
    EXPECT_STREQ(second, "z");
}

// A connection closed and opened on another file keeps none of the first file's statements:
// the same select text reads the second file's rows, as a connection opened on it alone does.
TEST_F(SQLiteFile, AConnectionOpenedOnAnotherFileReadsThatFilesRows) {
    const std::filesystem::path otherFile = folder / "other.mdb";
    for (const auto& [file, row] : {std::pair{databaseFile, "(1, 'a')"}, std::pair{otherFile, "(1, 'o')"}}) {
        std::filesystem::remove(file);
        SqliteDatabase setup(file, SqliteOpenMode::Create, 1000);
        setup.Exec(std::string("CREATE TABLE t (k integer, v varchar(10)); INSERT INTO t VALUES ") + row);
    }
    auto read = [](ODBCdbCl& db) {
        char v[11] = "?";
        TDynSQL q("q", db);
        q.AddColumn("v", v, 'C', 10);
        std::string rows;
        for (q.Execute("SELECT v FROM t WHERE k = 1"); q.Succeeded(); q.Fetch())
            rows += v;
        return rows;
    };
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    EXPECT_EQ(read(db), "a");
    EXPECT_EQ(read(db), "a") << "its statement kept prepared";
    db.Close();
    connectString = SQLiteConnectString(otherFile);
    db.DriverConnect(connectString);
    ASSERT_TRUE(db.Succeeded());
    ODBCdbCl cold(DataSource, "admin", "", layer);
    ASSERT_TRUE(cold.Succeeded());
    EXPECT_EQ(read(cold), "o");
    EXPECT_EQ(read(db), read(cold));
}

// A record's select whose table changed its columns since the same text ran is refused, as
// a fresh statement's would be: the columns are described anew.
TEST_F(SQLiteFile, ARecordsSelectKeptPreparedSeesTheTablesColumnsAsTheyNowStand) {
    if (SQLiteDriver())
        GTEST_SKIP() << "the SQLite3 driver describes a column added by another connection only once it has "
                        "stepped; the columns in place are read as before";
    ODBCdbCl db(DataSource, "admin", "", layer);
    ASSERT_TRUE(db.Succeeded());
    {
        ODBCSTMT create(db);
        ASSERT_EQ(create.SQLCreateTable(M_SORTSGRUPPER), 0);
        ASSERT_EQ(create.SQLExecDirect("INSERT INTO M_SORTSGRUPPER (SOG_NORMNR, SOG_NAVN) VALUES (7, 'Byg')"), 0);
    }
    TRec_M_SORTSGRUPPER rec{};
    {
        ODBCSTMT stmt(db);
        ASSERT_EQ(stmt.SQLSelect(M_SORTSGRUPPER, &rec, "WHERE SOG_NORMNR = 7"), 0);
        EXPECT_STREQ(rec.SOG_NAVN, "Byg");
    }
    {
        SqliteDatabase other(databaseFile, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("ALTER TABLE M_SORTSGRUPPER ADD COLUMN SOG_EKSTRA integer");
    }
    SetRaiseODBCErrors(false, layer);
    ODBCSTMT stmt(db);
    EXPECT_EQ(stmt.SQLSelect(M_SORTSGRUPPER, &rec, "WHERE SOG_NORMNR = 7"), ODBCError);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("SOG_EKSTRA"), std::string::npos) << boxes.back();
}

} // namespace
} // namespace kv
