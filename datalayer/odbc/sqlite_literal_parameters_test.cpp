// A select's key values as parameters: which are taken out of its text, and that the rows a text
// selects stay the rows SQLite selects for the text as written.
#include "datalayer/odbc/sqlite_literal_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Checks the lifting of literals in two ways: by the exact text and values it makes of sample
// statements, and by the rows SQLite finds with the values bound and with them written. Shown
// joins a lifted text and its values into one string, so that one comparison covers the text, the
// order and the kind of the values. The first test needs no database; the second fills a table in
// a temporary folder. Both reuse one TLiftedSql from text to text, so anything left over from an
// earlier one would show.
std::string Shown(const TLiftedSql& lifted) {
    std::string shown = lifted.sql;
    for (const TLiftedValue& v : lifted.values)
        shown += v.isText ? " '" + v.text + "'" : " " + std::to_string(v.integer);
    return shown;
}

TEST(LiteralParameters, OnlyWholeNumbersAndTextsAfterAComparisonAreTaken) {
    const struct {
        const char* sql;
        const char* lifted; // empty: the text runs as it is
    } cases[] = {
        {"select * from M_ENHEDER where ENH_ID = 17", "select * from M_ENHEDER where ENH_ID = ? 17"},
        {"SELECT * FROM t  WHERE (OPS_LOBENR=1)", "SELECT * FROM t  WHERE (OPS_LOBENR=?) 1"},
        {"select * from t where a = -5 and b <> 'it''s' and c>=0", "select * from t where a = ? and b <> ? and c>=? -5 'it's' 0"},
        {"select * from t where a != 9223372036854775807 or a == -9223372036854775807",
         "select * from t where a != ? or a == ? 9223372036854775807 -9223372036854775807"},
        {"select * from t where a = 9223372036854775808", ""},
        {"select * from t where a = -9223372036854775808", ""},
        {"select * from t where a = 1.5 or a = 1e3 or a = 0x10 or a = 12abc", ""},
        {"select * from t where a < 2 order by 1 limit 3", "select * from t where a < ? order by 1 limit 3 2"},
        {"select * from t where a in (1, 2) and b between 3 and 4 and c like 'x%' escape '!'", ""},
        {"select * from t where a - 1 > 0", "select * from t where a - 1 > ? 0"},
        {"select * from t where j -> 'a' = 'b' and k ->> 'c' > 1", "select * from t where j -> 'a' = ? and k ->> 'c' > ? 'b' 1"},
        {"select * from t where a = x'00' or b << 2 = 8", "select * from t where a = x'00' or b << 2 = ? 8"},
        {"select * from t where \"a = 1\" = [b = 2] and `c = 3` = 4", "select * from t where \"a = 1\" = [b = 2] and `c = 3` = ? 4"},
        {"select * from t where a = ?", ""},
        {"select * from t where a = :a and b = 1", ""},
        {"select * from t where a = 1 -- = 2", ""},
        {"select * from t where a = 1 /* = 2 */", ""},
        {"select * from t where a = 'open", ""},
        {"delete from t where a = 1", ""},
        {"update t set a = 1 where b = 2", ""},
        {"selected = 1", ""},
    };
    TLiftedSql lifted;
    for (const auto& c : cases) {
        const bool taken = LiftLiterals(c.sql, lifted);
        EXPECT_EQ(taken, *c.lifted != 0) << c.sql;
        // Looked at only after true, since a text given up halfway leaves lifted partly filled.
        if (taken) {
            EXPECT_EQ(Shown(lifted), c.lifted) << c.sql;
        }
    }
}

// A value bound has no affinity, as a literal has none: a column's affinity applies alike, and
// every where text selects the rows SQLite selects for it as written.
TEST(LiteralParameters, ATextSelectsTheSameRowsWithItsValuesBound) {
    kvtest::TempFolder folder("kv_literal_parameters_");
    SqliteDatabase db(folder.Path() / "t.db", SqliteOpenMode::Create, 1000);
    db.Exec("CREATE TABLE t (k integer, i integer, r double, c varchar(10), n numeric, b)");
    // The columns convert on insert: '5' becomes a number in i, r and n and stays a text in c,
    // while b, without a type, keeps what it is given. So b = 5 finds row 1 and b = '5' finds row
    // 2.
    db.Exec("INSERT INTO t VALUES (1, 5, 5.0, '5', 5, 5), (2, '5', 2.5, '05', '5', '5'), (3, -5, -5, 'x', NULL, 'x'),"
            " (4, NULL, 0, 'X', 0, NULL), (5, 9223372036854775807, 1e300, 'it''s', 1, X'35'), (6, 0, 0, '', 0, '')");
    // Each pairs a kind of column with a kind of value. c = 5 compares as the text '5' and finds
    // row 1 but not the '05' of row 2; i = '05' compares as the number 5 and finds rows 1 and 2.
    // The expression i + 0 has no affinity, so '5' stays a text there and matches no number.
    const char* wheres[] = {
        "i = 5",       "i = '5'",     "i = '05'",   "c = 5",        "c = '5'",      "c = 05",      "r = 5",
        "r = '5'",     "n = '5'",     "b = 5",      "b = '5'",      "i > -6",       "i < '6'",     "c > 'W'",
        "c = 'x' COLLATE NOCASE",     "c <> ''",     "i = 9223372036854775807",    "c = 'it''s'", "i >= 0 and c != '5'",
        "r <= -5",     "k = 1 or k = '2'", "i + 0 = '5'", "c || '' = 5", "b > 4",
    };
    TLiftedSql lifted;
    for (const char* where : wheres) {
        const std::string sql = std::string("select k from t where ") + where + " order by k";
        // Steps the statement to its end; the order by k in the text makes the two lists
        // comparable item by item.
        auto keys = [](SqliteStatement& st) {
            std::vector<std::int64_t> found;
            while (st.Step())
                found.push_back(st.ColumnInt64(0));
            return found;
        };
        SqliteStatement written(db, sql);
        // Must be true for every where text here: after false lifted.sql would be no statement to
        // prepare.
        ASSERT_TRUE(LiftLiterals(sql, lifted)) << sql;
        SqliteStatement bound(db, lifted.sql);
        // SQLite counts its parameters from 1, the vector its values from 0.
        for (size_t i = 0; i < lifted.values.size(); ++i) {
            if (lifted.values[i].isText)
                bound.BindText(static_cast<int>(i + 1), lifted.values[i].text);
            else
                bound.BindInt64(static_cast<int>(i + 1), lifted.values[i].integer);
        }
        EXPECT_EQ(keys(bound), keys(written)) << sql;
    }
}

} // namespace
} // namespace kv
