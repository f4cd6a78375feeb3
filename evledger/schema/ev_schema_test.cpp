/*
 * Tests the schema parser and the databases made from it, from three sides. The built-in files are
 * parsed and checked for versions, tables and the counter rows that go with levelled tables.
 * Databases are then created in a temporary folder and queried through SQLite, to pin down keys,
 * numbering and text comparison. Last, short schema texts written in the test give one fault each,
 * and one correct text shows how quotes and comments are read. The expected versions and counts
 * are fixed numbers, so a change to the schema files has to be followed here.
 */
#include "evledger/schema/ev_schema.h"

#include <gtest/gtest.h>

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Returns the first column of the first row as text. A query without rows gives "<ingen>", so a
// missing row cannot pass for an empty text in a comparison.
std::string Scalar(SqliteDatabase& db, const std::string& sql) {
    SqliteStatement st(db, sql);
    return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
}

TEST(EvSchema, BuiltInFilesGiveBothDatabasesAtTheirVersions) {
    const EvSchema& ev = EvDatabaseSchema(EvDatabase::Property);
    const EvSchema& norm = EvDatabaseSchema(EvDatabase::Norm);
    EXPECT_EQ(ev.StructureVersion(), 9);
    EXPECT_EQ(norm.StructureVersion(), 13);
    for (const char* t : {"tbl_diverse", "tbl_medlem", "tbl_periode", "tbl_bedrift_miljoegodkendelse",
                          "tbl_xferev_aktivstof"}) {
        EXPECT_TRUE(ev.FindTable(t)) << t;
        EXPECT_FALSE(norm.FindTable(t)) << t;
    }
    // Asked for in capitals on purpose, to check that the lookup ignores case.
    ASSERT_TRUE(ev.FindTable("TBL_PERIODE"));
    EXPECT_EQ(ev.FindTable("TBL_PERIODE")->FindColumn("f_per_bem_affald_afslutning")->Type,
              EvColumnType::Memo);
    const EvTable* afg = norm.FindTable("tbl_norm_afgroeder");
    ASSERT_TRUE(afg);
    EXPECT_EQ(afg->Columns[0].Name, "f_afg_id");
    EXPECT_TRUE(afg->Columns[0].Key);
    // The niv_id column stands at index 3 because a levels line adds id, startdato and slutdato
    // before it.
    EXPECT_EQ(afg->Columns[3].Name, "f_afg_niv_id");
}

// Every levelled norm table takes its new ids from an "_l" and a "_v" counter; a counter row
// always names a table that exists.
TEST(EvSchema, EveryLevelledNormTableHasBothCounters) {
    const EvSchema& norm = EvDatabaseSchema(EvDatabase::Norm);
    std::vector<std::string> counters;
    for (const EvRow& r : norm.Rows) {
        // Relies on each counter row giving the counter's name as its first value, and as a text;
        // std::get would throw for a number.
        if (r.Table == "tbl_norm_diverse" && std::get<std::string>(r.Values[0].second) != "STRUKTURVERSION") {
            counters.push_back(std::get<std::string>(r.Values[0].second));
        }
    }
    // The 30 levelled tables counted below account for 60 of these, two each; the remaining 6
    // belong to other counters.
    EXPECT_EQ(counters.size(), 66u);
    auto has = [&](const std::string& c) {
        return std::find(counters.begin(), counters.end(), c) != counters.end();
    };
    int levelled = 0;
    for (const EvTable& t : norm.Tables) {
        const bool levels = std::any_of(t.Columns.begin(), t.Columns.end(), [](const EvColumn& c) {
            // The plain f_niv_id also ends with "_niv_id" but is the id of tbl_norm_niveau itself,
            // not a reference to a level, so it is left out.
            return c.Name.ends_with("_niv_id") && c.Name != "f_niv_id";
        });
        if (levels && t.Name.rfind("tbl_norm_", 0) == 0) {
            ++levelled;
            EXPECT_TRUE(has(t.Name + "_l") && has(t.Name + "_v")) << t.Name;
        }
    }
    EXPECT_EQ(levelled, 30);
    // Takes a copy because the suffix is cut off: tbl_norm_braendstofart_l is looked up as
    // tbl_norm_braendstofart. A counter without a suffix must be a table name as it stands.
    for (std::string c : counters) {
        if (c.ends_with("_l") || c.ends_with("_v")) {
            c.resize(c.size() - 2);
        }
        EXPECT_TRUE(norm.FindTable(c)) << c;
    }
    for (const char* single :
         {"tbl_norm_niveau", "tbl_norm_tekstgruppe", "tbl_norm_goedningsgruppe", "tbl_norm_braendstofart",
          "tbl_norm_braendstofart_l", "tbl_norm_affald_bortskaffelse_v"}) {
        EXPECT_TRUE(has(single)) << single;
    }
}

TEST(EvSchema, CreatedDatabasesBehaveAsTheSuiteExpects) {
    kvtest::TempFolder dir{"kv_evschema_"};
    std::string error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, dir / "Ev_NORM.MDB", error)) << error;
    ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, dir / "Ev.MDB", error)) << error;
    EXPECT_FALSE(fs::exists(dir / "Ev.MDB.tmp"));
    // The second creation must be refused, since the first one left the file in place.
    EXPECT_FALSE(CreateEvDatabase(EvDatabase::Property, dir / "Ev.MDB", error));
    EXPECT_NE(error.find("findes allerede"), std::string::npos) << error;
    {
        SqliteDatabase db(dir / "Ev_NORM.MDB", SqliteOpenMode::ExistingOnly, 1000);
        EXPECT_EQ(
            Scalar(db,
                   "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION'"),
            "13");
        EXPECT_EQ(
            Scalar(
                db,
                "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'TBL_NORM_AFGROEDER_V'"),
            "1000001");
        EXPECT_EQ(Scalar(db, "SELECT f_niv_niveau FROM tbl_norm_niveau WHERE f_niv_id = 3"), "E");
        // A norm row without an id is refused, as the database of the suite refuses it.
        EXPECT_THROW(db.Exec("INSERT INTO tbl_norm_afgroeder (f_afg_afgroede) VALUES ('Byg')"), SqliteError);
        db.Exec("INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_afgroede) VALUES (5, 'Vårbyg')");
        EXPECT_THROW(db.Exec("INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_afgroede) VALUES (5, 'Hvede')"),
                     SqliteError);
        // The row was stored as 'Vårbyg', so a match shows that case is ignored. Either spelling
        // is enough for the condition, so the test does not settle how a capital Å compares.
        EXPECT_EQ(Scalar(db, "SELECT f_afg_id FROM tbl_norm_afgroeder WHERE f_afg_afgroede = 'VÅRBYG' OR "
                             "f_afg_afgroede = 'vårbyg'"),
                  "5");
    }
    SqliteDatabase db(dir / "Ev.MDB", SqliteOpenMode::ExistingOnly, 1000);
    EXPECT_EQ(Scalar(db, "SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = 'strukturversion'"),
              "9");
    // The first row gets id 1 and is deleted, and the next must get 2. Without AUTOINCREMENT,
    // SQLite would start again at 1 in the emptied table.
    db.Exec("INSERT INTO tbl_periode (f_per_med_id) VALUES (1); DELETE FROM tbl_periode;"
            "INSERT INTO tbl_periode (f_per_med_id) VALUES (1)");
    // An autonumber never gives a deleted key again.
    EXPECT_EQ(Scalar(db, "SELECT f_per_id FROM tbl_periode"), "2");
    EXPECT_EQ(
        Scalar(db, "SELECT type FROM pragma_table_info('tbl_periode') WHERE name = 'f_per_periode_start'"),
        "DATETIME");
}

TEST(EvSchema, FaultsNameTheirFileAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"table t\n  a integer\n  a double\n", "x/f.schema:3: column a twice in t"},
        {"table t\n  a text(0)\n", "x/f.schema:2: not a column type: text(0)"},
        {"table t\n  a counter\n", "counter a must be the key"},
        {"table t\n  a integer key\n  b counter key\n", ":3: a second key in t"},
        {"  a integer\n", ":1: 'a' outside a table"},
        {"table t\n  a integer\n  index i b\n", "index i names no column of t: b"},
        {"table t\n  a integer\nrow t a='x'\n", ":3: a text for the number column a"},
        {"table t\n  a text(2)\nrow t a='abc'\n", "a text longer than 2 characters for a"},
        {"table t\n  a text(2)\nrow t a=1\n", "a number for the text column a"},
        {"table t\n  a datetime\nrow t a='1-2-2004'\n", "not a date"},
        {"table t\n  a integer\nrow t b=1\n", ":3: t has no column b"},
        {"row u a=1\n", "x/f.schema:1: a row of the unknown table u"},
        {"table t\n  a integer notnull\n  b integer\nrow t b=1\n", "needs a value for a"},
        {"table t\n  a text(9)\nrow t a='it''s # no comment\n", "a text without its closing quote"},
        {"table t-1\n", "not a name for the table: t-1"},
        {"table t\ntable T\n", ":2: table T is defined in x/f.schema already"},
    };
    for (const auto& c : cases) {
        try {
            ParseEvSchema({{"x", "f.schema", c.text}});
            // Records the failure without ending the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EvSchemaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The counterpart to the faults: a '#' after a blank starts a comment, while the one inside
    // the quotes is kept, and the doubled quote mark becomes one. The 2 is written as an integer
    // but must arrive as a double, because column b is one.
    const EvSchema s = ParseEvSchema({{"x", "f.schema",
                                       "table t # a comment\n  a text(9)\n  b double\n"
                                       "row t a='it''s #1' b=2 # the row\n"}});
    ASSERT_EQ(s.Rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(s.Rows[0].Values[0].second), "it's #1");
    EXPECT_EQ(std::get<double>(s.Rows[0].Values[1].second), 2.0);
}

} // namespace
} // namespace kv
