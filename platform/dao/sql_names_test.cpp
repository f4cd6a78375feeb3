/*
 * Runs NamesInSql over a table of statements and compares the whole list it returns, so a missing,
 * extra, repeated or misplaced name fails the case. The statement itself is printed on a failure
 * to tell the cases apart.
 */
#include <gtest/gtest.h>

#include "platform/dao/sql_names.h"

namespace kv {
namespace {

using Names = std::vector<std::string>;

// The names of a text, whichever way they are written, and nothing of its literals or comments.
TEST(SqlNames, AreEveryNameOutsideLiteralsAndComments) {
    struct TCase {
        const char* sql;
        Names names;
    };
    // A doubled quote inside a quoted name stands for one, and numbers such as 1.5e3 and 0x1F must
    // not leave e3 or x1F behind as names.
    const TCase cases[] = {
        {"SELECT * FROM TBL_Periode", {"select", "from", "tbl_periode"}},
        {"SELECT a.x FROM tbl_a a, tbl_b WHERE a.id = tbl_b.id",
         {"select", "a", "x", "from", "tbl_a", "tbl_b", "where", "id"}},
        {"SELECT 1 FROM \"tbl \"\"q\"\"\" JOIN [tbl b] JOIN `tbl_c`",
         {"select", "from", "tbl \"q\"", "join", "tbl b", "tbl_c"}},
        {"SELECT 'tbl_x' || 'it''s tbl_y' FROM t", {"select", "from", "t"}},
        {"SELECT 1 -- FROM tbl_x\nFROM t /* JOIN tbl_y */ WHERE t.v = 1.5e3",
         {"select", "from", "t", "where", "v"}},
        {"SELECT x FROM t WHERE f = :par_per_id AND g = 0x1F",
         {"select", "x", "from", "t", "where", "f", "par_per_id", "and", "g"}},
        {"SELECT x FROM tæble /* unended", {"select", "x", "from", "tæble"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NamesInSql(c.sql), c.names) << c.sql;
    }
}

} // namespace
} // namespace kv
