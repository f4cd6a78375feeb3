// SQLite files through the SQLite3 ODBC driver: a missing file, a locked file, and file names
// that try to add attributes to the connect string.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"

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
    EXPECT_NE(boxes[0].find("connect failed"), std::string::npos) << boxes[0];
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
    EXPECT_NE(boxes[0].find("locked"), std::string::npos) << boxes[0];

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

} // namespace
} // namespace kv
