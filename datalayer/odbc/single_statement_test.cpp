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
        {"CREATE TRIGGER r BEFORE INSERT ON t WHEN NEW.a = 2 BEGIN SELECT RAISE(ABORT, 'no'); END", true},
        {"create temp trigger r after update on t begin update u set b = case when 1 then 2 end; "
         "delete from v; end;",
         true},
        {"CREATE TRIGGER r AFTER INSERT ON t BEGIN DELETE FROM u; END; DROP TABLE t", false},
        {"SELECT * FROM t WHERE a = 1 OR CASE WHEN 1 THEN 1 END; DELETE FROM t", false},
        {"SELECT 1 WHERE BEGIN; DELETE FROM t; END", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoldsOneStatement(c.sql), c.one) << c.sql;
    }
}

} // namespace
} // namespace kv
