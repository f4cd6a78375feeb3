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

// An inner guard must not commit or roll back its outer guard's writes on its own.
TEST_F(Transaction, AnInnerGuardBelongsToTheOuterGroup) {
    const struct {
        const char* what;
        bool innerCommits;
        int32_t rows; // after the outer guard's Commit
    } cases[] = {{"inner committed", true, 3}, {"inner left without commit", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from M_STRUKVERS");
        bool outerCommitted = false;
        {
            TODBCTransaction outer(*db);
            ASSERT_TRUE(outer.Active());
            Insert(1);
            {
                TODBCTransaction inner(*db);
                EXPECT_TRUE(inner.Active());
                Insert(2);
                if (c.innerCommits) {
                    EXPECT_TRUE(inner.Commit());
                }
            }
            Insert(3);
            EXPECT_EQ(Rows(M_STRUKVERS), 3) << "nothing was ended by the inner guard";
            outerCommitted = outer.Commit();
        }
        EXPECT_EQ(outerCommitted, c.innerCommits);
        EXPECT_EQ(Rows(M_STRUKVERS), c.rows);
    }
}

// A statement's own commits (after SQLExecute, or SQLCommit called by a step that commits per
// row) join the guard: rolled back with it.
TEST_F(Transaction, AStatementsOwnCommitsAreTheGuards) {
    {
        TODBCTransaction guard(*db);
        ASSERT_TRUE(guard.Active());
        int32_t rec = 1;
        ODBCSTMT stmt(*db);
        stmt.SQLInsert(M_STRUKVERS, &rec);
        rec = 2;
        stmt.SQLExecute();
        ASSERT_TRUE(stmt.Succeeded());
        EXPECT_EQ(stmt.SQLCommit(), 0);
    }
    EXPECT_EQ(Rows(M_STRUKVERS), 0);
}

} // namespace
} // namespace kv::test
