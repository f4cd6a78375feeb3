// The property database's upgrade steps, each on a database of the version just before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "evledger/shell/ejd_konvert1.h"
#include "evledger/shell/structure_upgrade.h"
#include "evledger/shell/upgrade_fixture_test_support.h"
#include "platform/dao/dao_database.h"
#include "platform/file_bytes.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// A step's index in the property list: ResEjd1 0, KodeEjd1 1, ResEjd<n> n.
int IndexOf(int n) {
    // KodeEjd1 sits second in the list, so ResEjd1 is the one script whose number and index
    // differ: IndexOf(1) is 0, IndexOf(2) is 2 and IndexOf(13) is 13. Index 1 itself is reached
    // only by running the whole list.
    return n == 1 ? 0 : n;
}

// Each test gets its own folder, file and database object. The members are declared in the order
// they depend on each other, and C++ destroys them in reverse, so the database goes before the
// folder that holds its file.
class PropertyUpgradeTest : public ::testing::Test {
protected:
    // firstUndone is an index in the step list, not a script number, which is why StepDiff and the
    // tests pass IndexOf(n). Everything before that index is already applied in the file that gets
    // opened.
    void Open(int firstUndone) {
        CreateDatabaseBeforeStep(TUpgradeKind::Property, firstUndone, file);
        db.DatabaseName = file;
        db.Open();
    }
    std::string Scalar(const std::string& sql) { return ScalarText(db, sql); }
    // What running the script of ResEjd<n> on the database before it changes.
    std::vector<std::string> StepDiff(int n, const std::string& setup = {}) {
        // Every call builds a database at the same path. A test that looks at a second step
        // therefore closes db and removes the file before it calls again.
        Open(IndexOf(n));
        if (!setup.empty()) {
            db.Execute(setup);
        }
        // The shape is taken after the setup statements, so the difference holds only what the
        // script itself did.
        const SchemaShape before = ShapeOf(db);
        Run(n);
        return ShapeDiff(before, ShapeOf(db));
    }
    void Run(int n) { ExpectScriptRunsClean(db, "ResEjd" + std::to_string(n), folder / "konvertering.ev"); }
    // The open database raised from version to the last one as the program does, its code step
    // reading norms; the run's log.
    std::string RunAll(int version, TDAODatabase& norms) {
        // The run is given its surroundings as callbacks: how a code step is carried out and where
        // a reached version is recorded. The norms database must be open already, because the code
        // step reads from it, so callers go through OpenNorms first.
        TUpgradeRun run;
        run.kind = TUpgradeKind::Property;
        run.logFile = folder / "log" / "konvertering.ev";
        // The step's name is ignored, so whatever code step the list asks for is answered with
        // TdmEjdKonvert1.
        run.runCodeStep = [&](const std::string&) { TdmEjdKonvert1(db, norms).Run(); };
        // The version lives as text in one row of tbl_diverse. This is an UPDATE, so the row must
        // exist beforehand; without it nothing would be recorded and the check for "9" would fail.
        run.writeVersion = [&](int v) {
            db.Execute("UPDATE tbl_diverse SET f_div_vaerdi = '" + std::to_string(v) +
                       "' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
        };
        // 9 is the version to end at, and must be raised here, in the expected "9" and in the
        // parameter range together when a new structure version is added.
        const TUpgradeResult r = RunUpgradeSteps(db, version, 9, run);
        EXPECT_EQ(r.failures, 0);
        std::string log;
        ReadWholeFile(run.logFile, log);
        return log;
    }
    void OpenNorms(TDAODatabase& norms) {
        // The norm database is created in its current structure, not upgraded. A test that needs
        // particular norm figures inserts them after this call.
        const fs::path normFile = folder / "Ev_NORM.MDB";
        CreateCurrentDatabase(TUpgradeKind::Norm, normFile);
        norms.DatabaseName = normFile;
        norms.Open();
    }

    kvtest::TempFolder folder{"kv_ejdupgrade_"};
    fs::path file = folder / "Ev.MDB";
    TDAODatabase db{"dbEvEjendom"};
};

// One run a starting version, so that each stays well within a test's time on a loaded machine.
class PropertyUpgradeFromVersionTest : public PropertyUpgradeTest,
                                       public ::testing::WithParamInterface<int> {};

TEST_P(PropertyUpgradeFromVersionTest, EveryOlderVersionEndsAsTheCurrentStructureWithoutErrors) {
    const int version = GetParam();
    TDAODatabase norms{"dbEvNormer"};
    OpenNorms(norms);
    // The expected shape comes from a second file created directly in the current structure.
    // Upgrading and creating must give the same tables, columns and indexes, so a change made in
    // only one of the two ways shows up in the comparison at the end.
    const SchemaShape expected = CurrentShape(TUpgradeKind::Property, folder / "current.mdb");

    CreateDatabaseAtVersion(TUpgradeKind::Property, version, file);
    db.DatabaseName = file;
    db.Open();
    const std::string log = RunAll(version, norms);
    EXPECT_THAT(log, Not(HasSubstr("FEJL"))) << log;
    EXPECT_EQ(Scalar("SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION'"),
              "9");
    EXPECT_THAT(ShapeDiff(ShapeOf(db), expected), ::testing::IsEmpty());
}

// Range leaves out its upper end, so the tests run as Version0 to Version8; version 9 is the
// current one and has nothing left to upgrade.
INSTANTIATE_TEST_SUITE_P(Versions, PropertyUpgradeFromVersionTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Version" + std::to_string(p.param);
                         });

// Runs scripts and code step together from version 0 and checks the figures, not only the
// structure. The three periods cover the different starting points: a totals row that exists, a
// row that must come from the area, and a row that must come from the detail lines.
TEST_F(PropertyUpgradeTest, AnOldDatabaseGetsTheCultivatedAreaAndTheFieldLossesOfItsStoredPeriods) {
    TDAODatabase norms{"dbEvNormer"};
    OpenNorms(norms);
    // The two yearly effects are added in each case. The stable loses 40 + 15 = 55 % and leaves 45
    // %, organic type 1 gives 40 + 10 = 50 %, and type 2 gives 20 + 5 = 25 %.
    norms.Execute("INSERT INTO tbl_norm_husdyrart (f_hsa_id, f_hsa_kg_n_pr_de_ab_dyr) VALUES (1, 100);"
                  "INSERT INTO tbl_norm_staldsystem (f_sta_id, f_sta_n_virkning_aar1_pct, "
                  "f_sta_n_virkning_aar2_pct) VALUES (1, 40, 15);"
                  "INSERT INTO tbl_norm_organisk_goedntype (f_org_id, f_org_gdg_id, f_org_n_virkning_aar1_pct,"
                  " f_org_n_virkning_aar2_pct) VALUES (1, 1, 40, 10), (2, 2, 20, 5);");
    CreateDatabaseAtVersion(TUpgradeKind::Property, 0, file);
    db.DatabaseName = file;
    db.Open();
    // Period 3 has a tenth of the animal units of period 1, so 1 x 100 x 80 % x 45 % = 36 kg. The
    // sale in group 2 would add 100 x 1 x 25 % = 25 kg and turn 7.5 into 32.5 if it were counted.
    db.Execute(
        // Period 1 has its totals row already, period 2 an area alone, period 3 lines alone.
        "INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_n_oversk_bedr_kg_pr_ha) VALUES (1, 80);"
        "INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (1, 87.5), (2, 40);"
        // 10 DE x 100 kg N x 80 % after the stable x (100 - 40 - 15) % = 360 kg.
        "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_antal_de, f_bed_stald_lagertab_pct_af_n,"
        " f_bed_hsa_id, f_bed_sta_id) VALUES (1, 10, 20, 1, 1), (3, 1, 20, 1, 1);"
        // 2 t x 5 kg N x 50 % = 5 kg bought.
        "INSERT INTO tbl_koeb_organisk_goedning_detail (f_kod_per_id, f_kod_org_id, f_kod_indkoebt_maengde_ton,"
        " f_kod_kg_n_pr_ton) VALUES (1, 1, 2, 5);"
        // Sold: the livestock manure group's 10 t x 1.5 kg x 50 % = 7.5 kg; other manure does not count.
        "INSERT INTO tbl_salg_beh_org_goedn_detail (f_sod_per_id, f_sod_org_id, f_sod_solgt_mgd_ton,"
        " f_sod_kg_n_pr_ton, f_sod_goedningsgruppe) VALUES (1, 1, 10, 1.5, 1), (1, 2, 100, 1, 2);");
    const std::string log = RunAll(0, norms);
    EXPECT_THAT(log, Not(HasSubstr("FEJL"))) << log;
    // The inner SELECT sorts the rows so that they are joined in period order. IFNULL turns a
    // missing figure into a dash; without it a single null would make the whole text of that
    // period null, and group_concat would drop the period.
    EXPECT_EQ(Scalar("SELECT group_concat(f_rek_per_id || ': ' || IFNULL(f_rek_areal_dyrket, '-') || ' ' ||"
                     " IFNULL(f_rek_marktab_indk_husdyr, '-') || ' ' || IFNULL(f_ref_marktab_indk_org, '-') ||"
                     " ' ' || IFNULL(f_rek_marktab_solgt_husdyr, '-'), '; ')"
                     " FROM (SELECT * FROM tbl_reftal_kons ORDER BY f_rek_per_id)"),
              "1: 87.5 360.0 5.0 7.5; 2: 40.0 - - -; 3: - 36.0 - -");
    // What was stored before stays.
    EXPECT_EQ(Scalar("SELECT f_rek_n_oversk_bedr_kg_pr_ha FROM tbl_reftal_kons WHERE f_rek_per_id = 1"), "80");
}

TEST_F(PropertyUpgradeTest, Step1AddsTheSevenFieldLossColumns) {
    const auto diff = StepDiff(1);
    // The count and the two Each checks belong together: seven differences, every one an addition
    // to the same table and every one a DOUBLE, leave no room for a column lost or changed
    // elsewhere.
    EXPECT_EQ(diff.size(), 7u);
    EXPECT_THAT(diff, Each(StartsWith("+tbl_reftal_kons.")));
    EXPECT_THAT(diff, Each(HasSubstr(" DOUBLE")));
    // This column starts with f_ref_ where the other totals columns used in these tests start with
    // f_rek_. The name is pinned here because the query in the full upgrade test reads it in
    // exactly this spelling.
    EXPECT_THAT(diff, Contains("+tbl_reftal_kons.f_ref_marktab_indk_org DOUBLE"));
}

TEST_F(PropertyUpgradeTest, Step2TakesTheCultivatedAreaOfThePeriod) {
    Open(IndexOf(2));
    // Period 1 has both an area and a totals row, so its null is filled with 87.5. Period 2 has a
    // totals row but no area, and its 4 must survive instead of being overwritten with null.
    // Period 3 has an area alone, which is the case step 3 deals with.
    db.Execute("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (1, 87.5), (3, 12);"
               "INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_areal_dyrket) VALUES (1, NULL), (2, 4);");
    Run(2);
    EXPECT_EQ(Scalar("SELECT f_rek_areal_dyrket FROM tbl_reftal_kons WHERE f_rek_per_id = 1"), "87.5");
    EXPECT_EQ(Scalar("SELECT f_rek_areal_dyrket FROM tbl_reftal_kons WHERE f_rek_per_id = 2"), "4.0");
}

TEST_F(PropertyUpgradeTest, Step3GivesEveryAreaPeriodATotalsRowWithItsArea) {
    Open(IndexOf(3));
    // Period 3 holds two area rows: the first one counts, as in step 2.
    db.Execute("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (1, 10), (2, 20), (3, 30), (3, 31),"
               " (NULL, 5);"
               "INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_areal_dyrket) VALUES (2, 22);");
    Run(3);
    // Period 1 gets a new row with 10, period 2 keeps its own 22 although its area says 20, and
    // period 3 gets one row with 30, not two. The area without a period makes no row at all.
    EXPECT_EQ(Scalar("SELECT group_concat(f_rek_per_id || ':' || IFNULL(f_rek_areal_dyrket, '-')) FROM "
                     "(SELECT * FROM tbl_reftal_kons ORDER BY f_rek_per_id)"),
              "1:10.0,2:22.0,3:30.0");
}

TEST_F(PropertyUpgradeTest, Steps4And5CreateTheRawTablesAndTheAppliedManureTotals) {
    const auto diff4 = StepDiff(4);
    // Counts only the additions whose name starts like a raw table. The loop below then goes
    // through the finished database to look at their indexes.
    EXPECT_EQ(Matching(diff4, "+table tbl_xferev_").size(), 14u);
    int unique = 0;
    for (const auto& [table, shape] : ShapeOf(db)) {
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (table.rfind("tbl_xferev_", 0) == 0) {
            for (const std::string& x : shape.indexes) {
                // Each index must be named xpk followed by its table's name and must be unique.
                // With nine such indexes on fourteen tables, some of the raw tables have none.
                EXPECT_THAT(x, StartsWith("xpk" + table + " unique ("));
                ++unique;
            }
        }
    }
    EXPECT_EQ(unique, 9);
    // Step 5 starts from a different database at the same path, so the connection is closed and
    // the file removed before StepDiff creates it again.
    db.Close();
    fs::remove(file);
    const auto diff5 = StepDiff(5);
    EXPECT_THAT(diff5, UnorderedElementsAre("+table tbl_udbr_husdyrgoedn_sum"));
    const auto cols = db.Columns("tbl_udbr_husdyrgoedn_sum");
    EXPECT_EQ(cols.size(), 12u);
    EXPECT_EQ(ShapeOf(db)["tbl_udbr_husdyrgoedn_sum"].indexes.size(), 2u);
    EXPECT_TRUE(db.IsAutoIncrement("tbl_udbr_husdyrgoedn_sum"));
}

TEST_F(PropertyUpgradeTest, Step6GivesTheRawTablesACounterKeepingRowsAndIndexes) {
    // The rows are there before the step, so that it has something to carry over. The doubled
    // quotes store single ones, and together with the Danish letters they show whether text comes
    // through unchanged.
    const std::string rows =
        "INSERT INTO tbl_xferev_afgroeder (f_xferevafg_afgroede, f_xferevafg_afgroede_areal,"
        " f_xferevafg_enhed) VALUES (101, 2.5, 1), (202, 7, 2);"
        "INSERT INTO tbl_xferev_aktivstof (f_xferevasf_sprojte_middel_navn,"
        " f_xferevast_sprojte_middel_normnr) VALUES ('Roundup ''Bio'' æøå', 9);";
    const auto diff = StepDiff(6, rows);
    // Each of the fourteen tables contributes two differences, the new key column and its counter,
    // which gives the 28 checked below.
    EXPECT_EQ(Matching(diff, ".f_id INTEGER pk").size(), 14u);
    EXPECT_EQ(Matching(diff, "+autoincrement").size(), 14u);
    EXPECT_EQ(diff.size(), 28u); // nothing else changed: columns, types and indexes kept
    // The existing rows are numbered from 1 in the order they were stored, and 7 reads back as 7.0
    // because the area column is still a real number.
    EXPECT_EQ(
        Scalar("SELECT group_concat(f_id || '=' || f_xferevafg_afgroede || '/' || f_xferevafg_afgroede_areal)"
               " FROM tbl_xferev_afgroeder"),
        "1=101/2.5,2=202/7.0");
    EXPECT_EQ(Scalar("SELECT f_xferevasf_sprojte_middel_navn FROM tbl_xferev_aktivstof"),
              "Roundup 'Bio' æøå");
    // Crop 101 with unit 1 is stored already, so this insert must be refused. That shows the
    // unique index still works after the step and is not merely listed in the shape.
    EXPECT_THROW(
        db.Execute(
            "INSERT INTO tbl_xferev_afgroeder (f_xferevafg_afgroede, f_xferevafg_enhed) VALUES (101, 1)"),
        std::exception);
}

TEST_F(PropertyUpgradeTest, Steps7And8) {
    // Four columns are added and the unique index on animal type and stable system goes away, so
    // from this step on the same pair may occur in several rows. The exact list also proves that
    // nothing else changed.
    EXPECT_THAT(StepDiff(7),
                UnorderedElementsAre("+tbl_koeb_organisk_goedning_sum.f_udnkrav DOUBLE",
                                     "+tbl_koeb_organisk_goedning_sum.f_eftvirkkrav DOUBLE",
                                     "+tbl_salg_beh_org_goedn_sum.f_udnkrav DOUBLE",
                                     "+tbl_salg_beh_org_goedn_sum.f_eftvirkkrav DOUBLE",
                                     "-index tbl_xferev_besaetning xpktbl_xferev_besaetning unique "
                                     "(f_xferevbes_husdyrart, f_xferevbes_staldsystem)"));
    db.Close();
    fs::remove(file);
    // The table holds a row when the column changes type, so the step is tried on a table in use
    // and not just on an empty one.
    EXPECT_THAT(
        StepDiff(8,
                 "INSERT INTO tbl_xferev_kvaelstoffiksering (f_xferevnfix_afgrode_n_fik, f_xferevnfix_enhed,"
                 " f_xferevnfix_afg_areal_n_fik) VALUES (1, 1, 3)"),
        UnorderedElementsAre(
            "~tbl_xferev_kvaelstoffiksering.f_xferevnfix_afg_areal_n_fik INTEGER -> DOUBLE"));
}

TEST_F(PropertyUpgradeTest, Step9ChangesTheTreatmentIndexTables) {
    const auto diff = StepDiff(9);
    EXPECT_EQ(Matching(diff, "-tbl_pesticider_beh_index_detail.").size(), 4u);
    EXPECT_EQ(Matching(diff, "+tbl_pesticider_beh_index_detail.f_pbd_maal_").size(), 4u);
    EXPECT_EQ(Matching(diff, "+tbl_pesticider_beh_index_kons.").size(), 13u);
    EXPECT_THAT(diff, Contains("+tbl_xferev_kvaelstoffiksering.f_xferevnfix_antalgange INTEGER"));
    EXPECT_THAT(diff, Contains("+table tbl_pesticider_beh_index_maaltal"));
    // Adds up to 23: four columns removed, four and thirteen added, one further column and one new
    // table. The parts are checked above, so a total that differs means a change nobody listed.
    // The first 4u makes the sum unsigned like size().
    EXPECT_EQ(diff.size(), 4u + 4 + 13 + 1 + 1);
    EXPECT_EQ(db.Columns("tbl_pesticider_beh_index_maaltal").size(), 5u);
}

TEST_F(PropertyUpgradeTest, Steps10To12) {
    const auto d10 = StepDiff(10);
    // Four differences that all name the same column ending and type mean that nothing but these
    // additions happened.
    EXPECT_EQ(d10.size(), 4u);
    EXPECT_THAT(d10, Each(HasSubstr("_ukendt_foderblanding VARCHAR(150)")));
    db.Close();
    fs::remove(file);
    const auto d11 = StepDiff(11);
    EXPECT_THAT(d11,
                UnorderedElementsAre("+tbl_xferev_referencetal.f_xferevref_termin INTEGER",
                                     "+table tbl_xferev_glyphosat_og_flyvhavre",
                                     "+tbl_xferev_koeb_org_goedn.f_xferevkog_udnkrav DOUBLE",
                                     "+tbl_xferev_koeb_org_goedn.f_xferevkog_eftvirkkrav DOUBLE",
                                     "+tbl_xferev_salg_og_beh_org_goedn.f_xferevsbog_udnkrav DOUBLE",
                                     "+tbl_xferev_salg_og_beh_org_goedn.f_xferevsbog_eftvirkkrav DOUBLE"));
    // The table is asked for with capitals here while the difference lists it in lower case, so
    // the lookup has to work whatever the case.
    EXPECT_EQ(db.Columns("tbl_xferev_Glyphosat_og_Flyvhavre").size(), 3u);
    db.Close();
    fs::remove(file);
    EXPECT_THAT(StepDiff(12),
                UnorderedElementsAre("+tbl_besaetning_kons.f_bek_vis_ikke_dialog INTEGER",
                                     "+tbl_pesticider_beh_index_kons.f_pbk_vis_ikke_dialog INTEGER"));
}

TEST_F(PropertyUpgradeTest, Step13AddsFortyOneColumnsAndMakesYearAnimalsReal) {
    // The row is stored with a whole number of year animals before the step, so the type change
    // has a value to carry over.
    const auto diff =
        StepDiff(13, "INSERT INTO tbl_xferev_besaetning (f_xferevbes_husdyrart, f_xferevbes_staldsystem,"
                     " f_xferevbes_antal_aarsdyr) VALUES (4, 2, 12)");
    const auto added = Matching(diff, "+");
    EXPECT_EQ(added.size(), 41u);
    std::set<std::string> tables;
    for (const std::string& a : added) {
        // Cuts the table name out from after the plus sign up to the dot: "+tbl_medlem.f_med_nr
        // VARCHAR(20)" has its dot at position 11, so ten characters from position 1 give
        // "tbl_medlem". The set then counts each table once.
        tables.insert(a.substr(1, a.find('.') - 1));
    }
    EXPECT_EQ(tables.size(), 8u);
    EXPECT_THAT(added, Contains("+tbl_medlem.f_med_nr VARCHAR(20)"));
    EXPECT_THAT(diff, Contains("~tbl_xferev_besaetning.f_xferevbes_antal_aarsdyr INTEGER -> DOUBLE"));
    // The 41 additions and the one changed type are everything the step does.
    EXPECT_EQ(diff.size(), 42u);
    db.Execute("UPDATE tbl_xferev_besaetning SET f_xferevbes_antal_aarsdyr = 12.5");
    // The row is still number 1 after the column's change of type, and it now holds a fraction.
    EXPECT_EQ(Scalar("SELECT f_id || ':' || f_xferevbes_antal_aarsdyr FROM tbl_xferev_besaetning"), "1:12.5");
}

} // namespace
} // namespace kv
