// A transaction guard on SQLite and (in the PostgreSQL build) on PostgreSQL.
#include "datalayer/odbc/odbc_transaction.h"

#include <gtest/gtest.h>

#include "datalayer/odbc/odbc_backend_fixture.h"

namespace kv::test {
namespace {

class Transaction : public ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        if (IsSkipped())
            return;
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(M_STRUKVERS), 0);
    }
    void Insert(int32_t version) {
        int32_t rec = version;
        ODBCSTMT stmt(*db);
        stmt.SQLInsert(M_STRUKVERS, &rec);
        ASSERT_TRUE(stmt.Succeeded());
    }
};

TEST_F(Transaction, WritesLeftWithoutCommitAreRolledBack) {
    {
        TODBCTransaction guard(*db);
        ASSERT_TRUE(guard.Active());
        Insert(1);
        Insert(2);
        EXPECT_EQ(Rows(M_STRUKVERS), 2) << "the connection sees its own writes";
    }
    EXPECT_EQ(Rows(M_STRUKVERS), 0);
    {
        TODBCTransaction guard(*db);
        Insert(3);
        EXPECT_TRUE(guard.Commit());
        EXPECT_FALSE(guard.Active());
    }
    Insert(4);
    auto other = Connect();
    int32_t n = -1;
    TDynSQL count("count", *other);
    count.AddColumn("n", &n, 'I');
    count.Execute("select count(*) from M_STRUKVERS");
    EXPECT_EQ(n, 2) << "the committed row and the one after the guard, each committed";
}

} // namespace
} // namespace kv::test
