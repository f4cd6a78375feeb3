// The norm database's upgrade steps, each on a database of the version just before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "evledger/shell/structure_upgrade.h"
#include "evledger/shell/upgrade_fixture_test_support.h"
#include "platform/dao/dao_database.h"
#include "platform/file_bytes.h"
#include "testing/temp_folder.h"

#include <fstream>
#include <map>

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// Builds a database as it stands just before a step, runs that step's script and compares the
// structure or the rows before and after. All tests use one file path and one connection, so
// opening for a new step throws away what an earlier step left.
class NormUpgradeTest : public ::testing::Test {
protected:
    // Steps count from 1 here, as in the script names, while CreateDatabaseBeforeStep is given n -
    // 1: Open(15) passes 14 and Run(15) then runs ResNorm15. The database is closed first because
    // an open file cannot be removed on every platform.
    void Open(int n) {
        db.Close();
        fs::remove(file);
        CreateDatabaseBeforeStep(TUpgradeKind::Norm, n - 1, file);
        db.DatabaseName = file;
        db.Open();
    }
    std::string Scalar(const std::string& sql) { return ScalarText(db, sql); }
    // The default condition "1" is true for every row, so without a condition the whole table is
    // counted.
    int Count(const std::string& table, const std::string& where = "1") {
        return std::stoi(Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where));
    }
    // Works on the database as it is and does not reopen it, so a step can be run twice or
    // straight after the one before.
    void Run(int n) { ExpectScriptRunsClean(db, "ResNorm" + std::to_string(n), folder / "konvertering.ev"); }
    // Returns only what the step itself changes in the structure: the setup runs before the first
    // shape is taken. The database stays open in its state after the step, so callers can go on
    // checking rows or run the next step.
    std::vector<std::string> StepDiff(int n, const std::string& setup = {}) {
        Open(n);
        if (!setup.empty()) {
            db.Execute(setup);
        }
        const SchemaShape before = ShapeOf(db);
        Run(n);
        return ShapeDiff(before, ShapeOf(db));
    }
    // Adviser rows (level 2) of the reloaded tables, which a national reload must keep.
    void AddAdviserRows() {
        // The row 100000077 is a national one (level 1) that the demo set does not have, so a
        // reload must remove it, while 1000007 and 1000003 of level 2 must survive.
        db.Execute("INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES (1000007, "
                   "2, 'Egen byg');"
                   "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES "
                   "(100000077, 1, 'Gammel');"
                   "INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_niv_id, f_spr_handelsnavn) VALUES "
                   "(1000003, 2, 'Eget');");
    }
    // Expects AddAdviserRows, or the same two level 2 rows, to have run before the reload. The
    // list "1,2" proves both that the demo rows came in and that an old national row such as
    // 100000077 went. The inner select sorts because group_concat has no order of its own here.
    void ExpectNationalRowsAreTheDemoSet() {
        EXPECT_EQ(Scalar("SELECT group_concat(f_afg_id) FROM (SELECT f_afg_id FROM tbl_norm_afgroeder WHERE "
                         "f_afg_niv_id = 1"
                         " ORDER BY f_afg_id)"),
                  "1,2");
        EXPECT_EQ(Scalar("SELECT f_afg_afgroede FROM tbl_norm_afgroeder WHERE f_afg_id = 1"), "Vinterhvede");
        EXPECT_EQ(Count("tbl_norm_afgroeder", "f_afg_niv_id = 2"), 1);
        EXPECT_EQ(Count("tbl_norm_sproejtemiddel", "f_spr_niv_id = 2"), 1);
    }

    // The order of the three members matters: file is built from folder, and db, declared last, is
    // destroyed first, before the folder its file lies in.
    kvtest::TempFolder folder{"kv_normupgrade_"};
    fs::path file = folder / "Ev_NORM.MDB";
    TDAODatabase db{"dbEvNormer"};
};

// One run a starting version, so that each stays well within a test's time on a loaded machine.
class NormUpgradeFromVersionTest : public NormUpgradeTest, public ::testing::WithParamInterface<int> {};

TEST_P(NormUpgradeFromVersionTest, EveryOlderVersionEndsAsTheCurrentStructureWithoutErrors) {
    const int version = GetParam();
    const SchemaShape expected = CurrentShape(TUpgradeKind::Norm, folder / "current.mdb");

    CreateDatabaseAtVersion(TUpgradeKind::Norm, version, file);
    db.DatabaseName = file;
    db.Open();
    TUpgradeRun run;
    run.kind = TUpgradeKind::Norm;
    run.logFile = folder / "log" / "konvertering.ev";
    // Updates the version row or inserts it when there is none, so the table ends with one such
    // row whatever the starting version had.
    run.writeVersion = [&](int v) {
        if (Count("tbl_norm_diverse", "f_div_beskrivelse = 'STRUKTURVERSION'") == 0) {
            db.Execute("INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES "
                       "('STRUKTURVERSION', '" +
                       std::to_string(v) + "')");
        } else {
            db.Execute("UPDATE tbl_norm_diverse SET f_div_vaerdi = '" + std::to_string(v) +
                       "' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
        }
    };
    // Goes from the parameter's version to 13. Versions and steps are counted separately: the
    // scripts tested below are numbered up to 28.
    const TUpgradeResult r = RunUpgradeSteps(db, version, 13, run);
    std::string log;
    ReadWholeFile(run.logFile, log);
    EXPECT_THAT(log, Not(HasSubstr("FEJL"))) << log;
    EXPECT_EQ(r.failures, 0);
    // group_concat makes a duplicate visible: two version rows would read "13,13", which a plain
    // select of one value could hide.
    EXPECT_EQ(Scalar("SELECT group_concat(f_div_vaerdi) FROM tbl_norm_diverse WHERE f_div_beskrivelse = "
                     "'STRUKTURVERSION'"),
              "13");
    EXPECT_THAT(ShapeDiff(ShapeOf(db), expected), IsEmpty());
    // Step 20 creates this table and step 22 drops it, so it must not outlive a full run.
    EXPECT_FALSE(db.TableExists("tbl_norm_fodermiddel_tmp"));
}

// Range leaves out its end, so the starting versions are 0 to 12, and 13 is the target itself.
INSTANTIATE_TEST_SUITE_P(Versions, NormUpgradeFromVersionTest, ::testing::Range(0, 13),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Version" + std::to_string(p.param);
                         });

TEST_F(NormUpgradeTest, Steps1And4CreateTheWasteAndTranslationTables) {
    const auto d1 = StepDiff(1);
    EXPECT_THAT(d1, UnorderedElementsAre("+table tbl_norm_affald_bortskaffelse",
                                         "+table tbl_norm_affald_opbevaring"));
    for (const char* t : {"tbl_norm_affald_bortskaffelse", "tbl_norm_affald_opbevaring"}) {
        EXPECT_EQ(db.Columns(t).size(), 6u);
        EXPECT_EQ(ShapeOf(db)[t].indexes.size(), 3u);
        EXPECT_FALSE(db.KeyColumn(t).empty()); // the id is unique
    }
    // StepDiff builds a new database, so step 4 is tested on its own and not on what step 1 left
    // above.
    const auto d4 = StepDiff(4);
    EXPECT_EQ(d4.size(), 5u);
    EXPECT_THAT(d4, Each(StartsWith("+table tbl_xferev_norm_")));
    const SchemaShape shape = ShapeOf(db);
    // A pair of the two ids may occur once, while f_xferevneh_evid alone may repeat.
    EXPECT_THAT(shape.at("tbl_xferev_norm_enhed").indexes,
                UnorderedElementsAre("idx_xferevneh_par unique (f_xferevneh_markid, f_xferevneh_evid)",
                                     "idx_xferevneh_evid (f_xferevneh_evid)"));
    EXPECT_TRUE(shape.at("tbl_xferev_norm_husdyrart").autoIncrement);
}

TEST_F(NormUpgradeTest, DataStepsLoadTheirDemoRows) {
    const struct {
        // Each case gets its own database from just before its step, and the count is the table's
        // total after it. The step number goes into the trace, so a failure tells which case it
        // belongs to.
        int step;
        const char* table;
        int rows;
    } cases[] = {{2, "tbl_norm_affald_bortskaffelse", 2},  {3, "tbl_norm_affald_opbevaring", 2},
                 {5, "tbl_xferev_norm_enhed", 3},          {6, "tbl_xferev_norm_husdyrart", 2},
                 {7, "tbl_xferev_norm_sproejtemiddel", 2}, {8, "tbl_xferev_norm_staldsystem", 2},
                 {19, "tbl_norm_fodermiddel", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Open(c.step);
        Run(c.step);
        EXPECT_EQ(Count(c.table), c.rows);
    }
    for (int step : {10, 11}) {
        Open(step);
        const char* table = step == 10 ? "tbl_norm_kvaelstoffiks_afgr" : "tbl_norm_udsaed";
        // The tag is the column prefix of the table: "kva" gives f_kva_id, f_kva_niv_id and
        // f_kva_prodgrennr.
        const char* tag = step == 10 ? "kva" : "uds";
        // Rows 1 and 2 are national and 1000001 is the adviser's. Only the national ones may get a
        // number, so step 10 gives "150,152,-".
        db.Execute(std::string("INSERT INTO ") + table + " (f_" + tag + "_id, f_" + tag +
                   "_niv_id) VALUES (1, 1), (2, 1), (1000001, 2)");
        Run(step);
        // IFNULL is needed because group_concat skips NULL, and the untouched adviser row would
        // vanish from the list.
        EXPECT_EQ(
            Scalar(std::string("SELECT group_concat(IFNULL(f_") + tag + "_prodgrennr, '-')) FROM " + table),
            step == 10 ? "150,152,-" : "1,2,-");
    }
}

TEST_F(NormUpgradeTest, Steps9_12And17AddTheirColumns) {
    EXPECT_THAT(StepDiff(9), UnorderedElementsAre("+tbl_norm_kvaelstoffiks_afgr.f_kva_prodgrennr INTEGER",
                                                  "+tbl_norm_udsaed.f_uds_prodgrennr INTEGER"));
    const auto d12 = StepDiff(12);
    // The count has to be checked as well, since Each also accepts an empty list.
    EXPECT_EQ(d12.size(), 7u);
    EXPECT_THAT(d12,
                Each(AllOf(StartsWith("+tbl_norm_husdyrart_tbl_norm_staldsystem."), HasSubstr(" DOUBLE"))));
    const auto d17 = StepDiff(17);
    EXPECT_EQ(d17.size(), 4u);
    EXPECT_THAT(d17, Each(AllOf(StartsWith("+tbl_norm_afgroeder.f_afg_maaltal_"), HasSubstr(" DOUBLE"))));
}

TEST_F(NormUpgradeTest, Steps13And14TranslateStableSystemsByDateAndNoticeNorms) {
    // The setup row has no dates, as the date columns come with this step.
    const auto d13 = StepDiff(
        13, "INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid) VALUES (99, 1)");
    EXPECT_THAT(d13, Contains("+tbl_xferev_norm_staldsystem.f_xferevnss_startdato DATETIME"));
    EXPECT_THAT(d13, Contains("+tbl_xferev_norm_staldsystem.f_xferevnss_slutdato DATETIME"));
    // The two counts belong together: two rows in all and two with a start date mean that no
    // undated row is left, the one from the setup included.
    EXPECT_EQ(Count("tbl_xferev_norm_staldsystem", "f_xferevnss_startdato IS NOT NULL"), 2);
    EXPECT_EQ(Count("tbl_xferev_norm_staldsystem"), 2);
    // Called for its effect only: it opens a database before step 14 and runs the step, and the
    // difference is not needed.
    StepDiff(14);
    int notNull = 0;
    for (const TDAOColumn& c : db.Columns("tbl_xferev_norm_pltdirbekendtg")) {
        notNull += c.NotNull;
    }
    EXPECT_EQ(notNull, 6); // and the counter key: seven in all that are never empty
    EXPECT_EQ(db.KeyColumn("tbl_xferev_norm_pltdirbekendtg"), "f_xferevnpdb_id");
}

TEST_F(NormUpgradeTest, Step15InsertsTheWasteCountersTheRightWayRound) {
    Open(15);
    // Takes away counters the starting database may already hold, so the four rows checked below
    // must come from the step.
    db.Execute("DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse LIKE 'tbl_norm_affald_%'");
    Run(15);
    Run(15); // a second run adds nothing
    // Names and values are compared together, so a swap of the two numbers between the _l and the
    // _v rows fails here.
    EXPECT_EQ(
        Scalar(
            "SELECT group_concat(f_div_beskrivelse || '=' || f_div_vaerdi, ' ') FROM (SELECT * FROM "
            "tbl_norm_diverse WHERE f_div_beskrivelse LIKE 'tbl_norm_affald_%' ORDER BY f_div_beskrivelse)"),
        "tbl_norm_affald_bortskaffelse_l=100000001 tbl_norm_affald_bortskaffelse_v=1000001 "
        "tbl_norm_affald_opbevaring_l=100000001 tbl_norm_affald_opbevaring_v=1000001");
}

TEST_F(NormUpgradeTest, NationalReloadsKeepAdviserRows) {
    Open(16);
    AddAdviserRows();
    Run(16);
    ExpectNationalRowsAreTheDemoSet();
    // The script alone must not write a version row; in a full upgrade the writeVersion callback
    // does that.
    EXPECT_EQ(Count("tbl_norm_diverse", "f_div_beskrivelse = 'STRUKTURVERSION'"), 0);
    EXPECT_TRUE(db.TableExists("tbl_xferev_norm_pltdirbekendtg"));
    EXPECT_EQ(Count("tbl_xferev_norm_pltdirbekendtg", "f_xferevnpdb_ingen_beregnning = 1"), 1);

    Open(21);
    // Needed again because Open has replaced the file and the rows added for step 16 went with it.
    AddAdviserRows();
    Run(21);
    ExpectNationalRowsAreTheDemoSet();

    // The adviser rows are passed as setup here, because StepDiff opens a new database and rows
    // added beforehand would be lost.
    const auto d25 =
        StepDiff(25, "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_afgroede) VALUES "
                     "(1000007, 2, 'Egen byg');"
                     "INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_niv_id) VALUES (1000003, 2);");
    EXPECT_THAT(d25, UnorderedElementsAre("+tbl_xferev_norm_husdyrart.f_xferevnha_mark_normtid DATETIME",
                                          "+tbl_xferev_norm_husdyrart.f_xferevnha_mark_sluttid DATETIME"));
    ExpectNationalRowsAreTheDemoSet();
    EXPECT_EQ(Count("tbl_norm_maaltal_glyphosatmidler"), 2);
}

// The rows of each table in the demo norm set the scripts' data statements come from.
std::map<std::string, int> DemoRowCounts() {
    std::map<std::string, int> counts;
    // If the file cannot be opened the loop never runs and the map is empty, which the test using
    // it reports as a missing table.
    std::ifstream in(KV_EV_DEMO_NORMS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("row ")) {
            // Takes the word after "row ": for "row tbl_norm_enheder ..." the next space is at 20,
            // so 16 characters from position 4 are the name. Without a second space the rest of
            // the line is taken.
            ++counts[line.substr(4, line.find(' ', 4) - 4)];
        }
    }
    return counts;
}

TEST_F(NormUpgradeTest, TheLastNationalReloadLeavesExactlyTheDemoSet) {
    const auto demo = DemoRowCounts();
    // The tables the last reload delivers anew.
    const char* const reloaded[] = {"tbl_norm_enheder",
                                    "tbl_norm_afgroeder",
                                    "tbl_norm_afgroedeprodukter",
                                    "tbl_norm_handelsgoedning",
                                    "tbl_norm_sproejtemiddel",
                                    "tbl_norm_fodermiddel",
                                    "tbl_norm_braendstoftype",
                                    "tbl_norm_kommune",
                                    "tbl_norm_tekster",
                                    "tbl_norm_husdyrart",
                                    "tbl_norm_staldsystem",
                                    "tbl_norm_goedningsnormgruppe",
                                    "tbl_norm_husdyrart_tbl_norm_staldsystem",
                                    "tbl_norm_maaltal_glyphosatmidler",
                                    "tbl_xferev_norm_enhed",
                                    "tbl_xferev_norm_goedningsnormgrp",
                                    "tbl_xferev_norm_sproejtemiddel",
                                    "tbl_xferev_norm_husdyrart",
                                    "tbl_xferev_norm_pltdirbekendtg",
                                    "tbl_xferev_norm_staldsystem"};
    Open(25);
    Run(25);
    for (const char* table : reloaded) {
        SCOPED_TRACE(table);
        // Stops the test with the table's name in the trace, where demo.at would otherwise throw.
        ASSERT_TRUE(demo.contains(table));
        std::string level;
        for (const TDAOColumn& c : db.Columns(table)) {
            // Looks for a column ending in "_niv_id": f_afg_niv_id has 12 characters and is
            // compared from position 5. The length check comes first because the unsigned
            // subtraction would wrap round for a shorter name.
            if (c.Name.size() > 7 && c.Name.compare(c.Name.size() - 7, 7, "_niv_id") == 0) {
                level = c.Name;
            }
        }
        // Levelled tables: the national rows; translations and target figures are reloaded whole.
        EXPECT_EQ(level.empty() ? Count(table) : Count(table, level + " = 1"), demo.at(table));
    }
}

TEST_F(NormUpgradeTest, Steps18To22) {
    EXPECT_THAT(StepDiff(18), UnorderedElementsAre("+table tbl_norm_maaltal_glyphosatmidler"));
    EXPECT_EQ(db.Columns("tbl_norm_maaltal_glyphosatmidler").size(), 4u);
    EXPECT_EQ(Count("tbl_norm_maaltal_glyphosatmidler"), 2);
    EXPECT_THAT(StepDiff(20), UnorderedElementsAre("+table tbl_norm_fodermiddel_tmp"));
    EXPECT_EQ(db.Columns("tbl_norm_fodermiddel_tmp").size(), db.Columns("tbl_norm_fodermiddel").size());
    // The table dropped here comes from the database built for step 22, not from step 20 above,
    // since every StepDiff starts afresh.
    EXPECT_THAT(StepDiff(22), UnorderedElementsAre("-table tbl_norm_fodermiddel_tmp"));
}

TEST_F(NormUpgradeTest, Steps23And24GiveTheStablePairsTheirOwnId) {
    // Two national pairs and one of the adviser's. The values of f_hsasta_hsa_id differ because
    // that column is still the primary key before the step.
    const auto d23 =
        StepDiff(23, "INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_hsa_id, f_hsasta_sta_id,"
                     " f_hsasta_niv_id) VALUES (7, 1, 1), (5, 2, 1), (9, 3, 2)");
    // The old key column stays but is no longer the key; the new f_hsasta_id takes over.
    EXPECT_THAT(d23,
                Contains("~tbl_norm_husdyrart_tbl_norm_staldsystem.f_hsasta_hsa_id INTEGER pk -> INTEGER"));
    EXPECT_THAT(d23, Contains("+tbl_norm_husdyrart_tbl_norm_staldsystem.f_hsasta_id INT notnull pk"));
    EXPECT_THAT(d23, Contains("+index tbl_norm_husdyrart_tbl_norm_staldsystem idx_hsasta_hsa_id unique "
                              "(f_hsasta_hsa_id, f_hsasta_sta_id)"));
    // National rows from 1; the adviser's above the national range, where a reload never comes.
    EXPECT_EQ(Scalar("SELECT group_concat(f_hsasta_id || ':' || f_hsasta_hsa_id) FROM (SELECT * FROM "
                     "tbl_norm_husdyrart_tbl_norm_staldsystem ORDER BY f_hsasta_id)"),
              "1:7,2:5,1000001:9");
    // Runs on the result of step 23 without reopening, so the three numbered rows are still there.
    Run(24);
    // The index keeps its name and columns but is no longer unique.
    EXPECT_EQ(ShapeOf(db).at("tbl_norm_husdyrart_tbl_norm_staldsystem").indexes,
              std::set<std::string>{"idx_hsasta_hsa_id (f_hsasta_hsa_id, f_hsasta_sta_id)"});
    // Repeats the pair (7, 1) under the new id 4, which the unique index of step 23 would have
    // refused. Three rows plus this one give 4.
    db.Execute(
        "INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_id, f_hsasta_hsa_id, f_hsasta_sta_id) "
        "VALUES (4, 7, 1)");
    EXPECT_EQ(Count("tbl_norm_husdyrart_tbl_norm_staldsystem"), 4);
}

// The adviser's livestock-type/stable-system rows get ids no national reload uses, so the reload's
// rows (the demo norm set's three) all come in and the adviser's stay.
TEST_F(NormUpgradeTest, AnUpgradeFromVersion8KeepsTheNationalAndTheAdviserStablePairs) {
    // Open prepares for a single step, so the database of a whole version is created directly
    // here.
    CreateDatabaseAtVersion(TUpgradeKind::Norm, 8, file);
    db.DatabaseName = file;
    db.Open();
    // Replaces the pairs with two national ones (types 1 and 2) and two of the adviser's (types 3
    // and 4), each with a figure that can be recognised afterwards.
    db.Execute("DELETE FROM tbl_norm_husdyrart_tbl_norm_staldsystem;"
               "INSERT INTO tbl_norm_husdyrart_tbl_norm_staldsystem (f_hsasta_hsa_id, f_hsasta_sta_id, "
               "f_hsasta_niv_id, f_hsasta_kg_n_pr_DE_ab_lager) VALUES (1, 1, 1, 100), (3, 1, 2, 77), "
               "(4, 2, 2, 66), (2, 2, 1, 80);");
    AddAdviserRows();
    TUpgradeRun run;
    run.kind = TUpgradeKind::Norm;
    run.logFile = folder / "log" / "konvertering.ev";
    const TUpgradeResult r = RunUpgradeSteps(db, 8, 13, run);
    EXPECT_EQ(r.failures, 0);
    // The national pair of type 2 goes from 80 to 84.0, so it was reloaded, while the adviser's 77
    // and 66 are unchanged under 1000001 and 1000002. Type 3 occurs twice, once nationally as id 3
    // and once as the adviser's.
    EXPECT_EQ(Scalar("SELECT group_concat(f_hsasta_id || ':' || f_hsasta_hsa_id || ':' || "
                     "f_hsasta_kg_n_pr_DE_ab_lager) FROM (SELECT * FROM tbl_norm_husdyrart_tbl_norm_staldsystem "
                     "ORDER BY f_hsasta_id)"),
              "1:1:100.0,2:2:84.0,3:3:60.0,1000001:3:77.0,1000002:4:66.0");
    EXPECT_EQ(Count("tbl_norm_afgroeder", "f_afg_niv_id = 2"), 1);
    EXPECT_EQ(Count("tbl_norm_sproejtemiddel", "f_spr_niv_id = 2"), 1);
}

TEST_F(NormUpgradeTest, Steps26And27) {
    const auto d26 = StepDiff(26);
    // Eight index lines out of eight differences mean that the step touches no table or column.
    EXPECT_EQ(Matching(d26, "+index").size(), 8u);
    EXPECT_EQ(d26.size(), 8u);
    EXPECT_THAT(d26,
                Contains("+index tbl_xferev_norm_sproejtemiddel idx_xferevnsm_id unique (f_xferevnsm_id)"));
    EXPECT_THAT(d26,
                Contains("+index tbl_xferev_norm_sproejtemiddel idx_xferevnsm_markid (f_xferevnsm_markid)"));
    Open(27);
    // Stored under the name as it is before the step, with a letter outside ASCII, so the check
    // also covers how such text is matched and kept.
    db.Execute("INSERT INTO tbl_norm_sproejtemiddel (f_spr_id, f_spr_startdato, f_spr_niv_id, "
               "f_spr_handelsnavn, f_spr_enh_id)"
               " VALUES (3, '2000-01-01 00:00:00', 1, 'Flyvehavremiddel Æ', 5)");
    Run(27);
    // The old name must be gone and the changed one present once; a row added beside it would make
    // the list longer.
    EXPECT_EQ(Scalar("SELECT group_concat(f_spr_handelsnavn, '|') FROM tbl_norm_sproejtemiddel"),
              "Flyvehavremiddel Æ, ny|Kvikmiddel");
    // One value also means one counter row, as a second would be listed after a comma.
    EXPECT_EQ(Scalar("SELECT group_concat(f_div_vaerdi) FROM tbl_norm_diverse WHERE f_div_beskrivelse = "
                     "'tbl_norm_sproejtemiddel_l'"),
              "100000001");
}

TEST_F(NormUpgradeTest, Step28) {
    const auto d = StepDiff(28);
    EXPECT_THAT(d, Contains("+tbl_norm_afgroeder.f_afg_bi_afgr BIT"));
    EXPECT_THAT(d, Contains("+tbl_norm_kvaelstoffiks_afgr.f_kva_fikseret_andel_pct_2 INTEGER"));
    // The third column lets the same pair of ids occur again with another
    // f_xferevnha_mark_staldsystem_id.
    EXPECT_THAT(d, Contains("+index tbl_xferev_norm_husdyrart idx_xferevnha_par unique (f_xferevnha_markid, "
                            "f_xferevnha_evid, f_xferevnha_mark_staldsystem_id)"));
    EXPECT_EQ(Matching(d, "+tbl_xferev_norm_husdyrart.").size(), 2u);
    EXPECT_EQ(Scalar("SELECT group_concat(f_kvat_id) FROM tbl_norm_kvaelstoffiks_afgr_type"),
              "66,273,284,285,286");
}

} // namespace
} // namespace kv
