#include "datalayer/odbc/single_statement.h"

#include <gtest/gtest.h>

#include "datalayer/odbc/single_statement_test_support.h"

namespace kv {
namespace {

TEST(SingleStatement, ASecondStatementIsFoundAsEachDbmsReadsTheText) {
    for (const test::TStatementCase& c : test::StatementCases) {
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::SQLite), c.sqlite) << c.sql;
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::PostgreSQL), c.postgres) << c.sql;
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::Unknown), c.sqlite && c.postgres)
            << "an unknown DBMS may read it either way: " << c.sql;
    }
}

TEST(SingleStatement, TheRulesFollowTheDbmsName) {
    EXPECT_EQ(SqlLexisOf("SQLite"), TSqlLexis::SQLite);
    EXPECT_EQ(SqlLexisOf("PostgreSQL"), TSqlLexis::PostgreSQL);
    EXPECT_EQ(SqlLexisOf("ACCESS"), TSqlLexis::Unknown);
    EXPECT_EQ(SqlLexisOf(""), TSqlLexis::Unknown) << "a connect that answered with information";
}

} // namespace
} // namespace kv
