/*
 * Runs a shared table of SQL texts through the one-statement check under each rule set and
 * compares the answers with the table's flags. The where-only entry point has no flags of its own:
 * it must agree with the full check on the same text behind a select opening.
 */
#include "datalayer/odbc/single_statement.h"

#include <gtest/gtest.h>

#include "datalayer/odbc/single_statement_test_support.h"

namespace kv {
namespace {

TEST(SingleStatement, ASecondStatementIsFoundAsEachDbmsReadsTheText) {
    for (const test::TStatementCase& c : test::StatementCases) {
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::SQLite), c.sqlite) << c.sql;
        // One flag covers both string readings: '\', '; DELETE … is false because the backslash
        // reading alone puts a ';' outside the quotes.
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::PostgreSQL), c.postgres) << c.sql;
        EXPECT_EQ(HoldsOneStatement(c.sql, TSqlLexis::Unknown), c.sqlite && c.postgres)
            << "an unknown DBMS may read it either way: " << c.sql;
    }
}

// A where text read on its own, behind the layer's select opening, answers as the whole text.
TEST(SingleStatement, AWhereTextAloneAnswersAsTheSelectItEnds) {
    constexpr std::string_view opening = "SELECT * FROM t ";
    int read = 0;
    for (const test::TStatementCase& c : test::StatementCases) {
        for (const std::string_view sql : {c.sql, std::string_view("SELECT * FROM t WHERE ") }) {
            if (!sql.starts_with(opening))
                continue;
            ++read;
            for (const TSqlLexis lexis : {TSqlLexis::SQLite, TSqlLexis::PostgreSQL, TSqlLexis::Unknown})
                EXPECT_EQ(WhereHoldsOneStatement(sql.substr(opening.size()), lexis), HoldsOneStatement(sql, lexis))
                    << sql;
        }
        // Behind a select even a CREATE TRIGGER text opens no body, so its "; END" counts as a
        // second statement in both calls.
        const std::string whole = std::string(opening) + std::string(c.sql);
        for (const TSqlLexis lexis : {TSqlLexis::SQLite, TSqlLexis::PostgreSQL, TSqlLexis::Unknown})
            EXPECT_EQ(WhereHoldsOneStatement(c.sql, lexis), HoldsOneStatement(whole, lexis)) << whole;
    }
    EXPECT_GT(read, 5);
}

TEST(SingleStatement, TheRulesFollowTheDbmsName) {
    EXPECT_EQ(SqlLexisOf("SQLite"), TSqlLexis::SQLite);
    EXPECT_EQ(SqlLexisOf("PostgreSQL"), TSqlLexis::PostgreSQL);
    // Names are compared exactly, and any other falls to the strictest rules.
    EXPECT_EQ(SqlLexisOf("ACCESS"), TSqlLexis::Unknown);
    EXPECT_EQ(SqlLexisOf(""), TSqlLexis::Unknown) << "a connect that answered with information";
}

} // namespace
} // namespace kv
