#include "datalayer/odbc/single_statement.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SingleStatement, ASecondStatementIsFoundOutsideQuotesAndComments) {
    const struct {
        const char* sql;
        bool one;
    } cases[] = {
        {"SELECT 1", true},
        {"SELECT 1;", true},
        {"SELECT 1 ; ;\n -- done\n /* end */ ", true},
        {"SELECT * FROM t WHERE a = 'x; delete from t'", true},
        {"SELECT * FROM t WHERE a = 'it''s; fine'", true},
        {"SELECT \"odd;name\" FROM t", true},
        {"SELECT $$a; b$$, $q$c; d$q$", true},
        {"SELECT 1 -- ; delete from t", true},
        {"SELECT 1 /* ; delete */", true},
        {"SELECT * FROM t WHERE 1 = 1; delete from t", false},
        {"SELECT 1;delete from t", false},
        {"SELECT 1; 'x'", false},
        {"SELECT * FROM t WHERE a = 'it''s'; DELETE FROM t", false},
        {"SELECT 1; /* c */ DELETE FROM t", false},
        {"SELECT $1; DELETE FROM t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoldsOneStatement(c.sql), c.one) << c.sql;
    }
}

} // namespace
} // namespace kv
