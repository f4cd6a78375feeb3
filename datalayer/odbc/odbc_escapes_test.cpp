// ODBC escape clauses rewritten for SQLite, and everything else left exactly as it stands.
#include "datalayer/odbc/odbc_escapes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ODBCEscapes, ClausesBecomeSQLiteAndQuotedTextStays) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"select 1", "select 1"},
        {"where d = {d '2004-05-07'}", "where d = '2004-05-07'"},
        {"values ({ts '2004-05-07 12:34:56'}, {t '12:00:00'})", "values ('2004-05-07 12:34:56', '12:00:00')"},
        {"where {D '1999-12-31'} < x", "where '1999-12-31' < x"},
        {"select {fn ucase(name)} from t", "select ucase(name) from t"},
        {"select * from {oj a left outer join b on a.k = b.k}",
         "select * from a left outer join b on a.k = b.k"},
        {"where x like 'a\\%' {escape '\\'}", "where x like 'a\\%' escape '\\'"},
        // Braces inside texts, quoted names and brackets are data, not escapes.
        {"values ('{d ''x''}', \"{ts}\", [{fn}])", "values ('{d ''x''}', \"{ts}\", [{fn}])"},
        {"values ('it''s {d', {d '2004-01-02'})", "values ('it''s {d', '2004-01-02')"},
        // A brace that opens no escape is the DBMS's to judge.
        {"select {x}", "select {x}"},
        {"values ('unterminated {d", "values ('unterminated {d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutODBCEscapes(c.sql), c.expected) << c.sql;
}

} // namespace
} // namespace kv
