/*
 * Checks the three field-loss passes on two small SQLite files, one with property tables and one
 * with norm tables. The fixture creates both files with raw SQL and then opens them through the
 * database class that the passes use. Each test inserts lines, runs one pass or all three, and
 * reads a totals column back as text through Rows. The expected numbers are small enough to work
 * out by hand from the norm rows in SetUp. The last test takes away a column to see that a pass
 * stops with one message.
 */
#include "evledger/shell/ejd_konvert1.h"

#include <gtest/gtest.h>

#include "datalayer/general/user_message_hooks.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The tables the step reads, as they stand after the first property script.
class FieldLossStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        SqliteDatabase(propertyFile, SqliteOpenMode::Create, 1000)
            .Exec(
                "CREATE TABLE tbl_besaetning_detail (f_bed_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "f_bed_per_id INTEGER,"
                " f_bed_antal_de REAL, f_bed_stald_lagertab_pct_af_n REAL, f_bed_hsa_id INTEGER, "
                "f_bed_sta_id INTEGER);"
                "CREATE TABLE tbl_koeb_organisk_goedning_detail (f_kod_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " f_kod_per_id INTEGER, f_kod_org_id INTEGER, f_kod_indkoebt_maengde_ton REAL, "
                "f_kod_kg_n_pr_ton REAL);"
                "CREATE TABLE tbl_salg_beh_org_goedn_detail (f_sod_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " f_sod_per_id INTEGER, f_sod_org_id INTEGER, f_sod_solgt_mgd_ton REAL, f_sod_kg_n_pr_ton "
                "REAL,"
                " f_sod_goedningsgruppe INTEGER);"
                "CREATE TABLE tbl_reftal_kons (f_rek_id INTEGER PRIMARY KEY AUTOINCREMENT, f_rek_per_id "
                "INTEGER,"
                " f_rek_marktab_indk_husdyr REAL, f_ref_marktab_indk_org REAL, f_rek_marktab_solgt_husdyr "
                "REAL);");
        // These rows fix the shares that remain after the two effects: 25 % for stable system 1
        // and 45 % for 2, 50 % for manure type 1 and 75 % for 2. Ids 77 and 99 are left out on
        // purpose-built lines in the tests, where they stand for unknown norms.
        SqliteDatabase(normFile, SqliteOpenMode::Create, 1000)
            .Exec("CREATE TABLE tbl_norm_husdyrart (f_hsa_id INTEGER PRIMARY KEY, f_hsa_kg_n_pr_de_ab_dyr "
                  "REAL);"
                  "CREATE TABLE tbl_norm_staldsystem (f_sta_id INTEGER PRIMARY KEY, "
                  "f_sta_n_virkning_aar1_pct REAL,"
                  " f_sta_n_virkning_aar2_pct REAL);"
                  "CREATE TABLE tbl_norm_organisk_goedntype (f_org_id INTEGER PRIMARY KEY, f_org_gdg_id "
                  "INTEGER,"
                  " f_org_n_virkning_aar1_pct REAL, f_org_n_virkning_aar2_pct REAL);"
                  "INSERT INTO tbl_norm_husdyrart VALUES (1, 10), (2, 100);"
                  "INSERT INTO tbl_norm_staldsystem VALUES (1, 50, 25), (2, 40, 15);"
                  "INSERT INTO tbl_norm_organisk_goedntype VALUES (1, 1, 40, 10), (2, 2, 20, 5);");
        // Opened only after both files have their tables; the connections used for creating them
        // have ended by then.
        property.DatabaseName = propertyFile;
        property.Open();
        norms.DatabaseName = normFile;
        norms.Open();
    }
    void TearDown() override { ResetMessageHooks(); }
    // Gives the column as "period=value" pairs in period order, with "-" for a row whose column is
    // null. A row made for a period shows up even without a value, so the tests also prove which
    // periods got no row.
    std::string Rows(const std::string& column) {
        SqliteStatement st(property.Connection(),
                           "SELECT group_concat(f_rek_per_id || '=' || IFNULL(" + column +
                               ", '-'), ' ') FROM (SELECT * FROM tbl_reftal_kons ORDER BY f_rek_per_id)");
        st.Step();
        // group_concat over an empty table gives one row holding null, which becomes the empty
        // text here.
        return st.ColumnIsNull(0) ? "" : std::string(st.ColumnText(0));
    }

    // Declared before the two paths, which are built from it when the fixture is initialised.
    kvtest::TempFolder folder{"kv_konvert1_"};
    fs::path propertyFile = folder / "Ev.MDB";
    fs::path normFile = folder / "Ev_NORM.MDB";
    TDAODatabase property{"dbEvEjendom"};
    TDAODatabase norms{"dbEvNormer"};
};

TEST_F(FieldLossStepTest, LivestockLossIsSummedPerPeriodAndRoundedToOneDecimal) {
    property.Execute(
        // Period 1: 1 DE x 10 kg N, 10 % loss, 50 + 25 % effect = 2.25, shown as 2.3.
        "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_antal_de, f_bed_stald_lagertab_pct_af_n,"
        " f_bed_hsa_id, f_bed_sta_id) VALUES (1, 1, 10, 1, 1),"
        // Period 2: 10 DE x 100 kg, 20 %, 40 + 15 % = 360, and a line without a norm row adds nothing.
        " (2, 10, 20, 2, 2), (2, 5, 0, 99, 1),"
        // Period 3: only lines without a norm row (or without a number).
        " (3, 4, 10, 99, 1), (3, NULL, 10, 1, 1), (3, 4, 10, 1, 99);"
        "INSERT INTO tbl_reftal_kons (f_rek_per_id, f_rek_marktab_indk_husdyr) VALUES (2, 7);");
    TdmEjdKonvert1(property, norms).FillLivestockFieldLoss();
    // Period 2 had 7 beforehand and ends at 360.0, so the value is replaced and no second row
    // appears. Period 3 is absent because none of its lines is complete. The ".0" comes from
    // SQLite writing a REAL as text.
    EXPECT_EQ(Rows("f_rek_marktab_indk_husdyr"), "1=2.3 2=360.0");
}

TEST_F(FieldLossStepTest, PurchasedAndSoldManureLossUseTheManureTypesEffects) {
    property.Execute(
        // 2 t x 5 kg N x (100 - 40 - 10) % = 5; 1 t x 3 kg x 75 % = 2.25 -> 7.3 in all.
        "INSERT INTO tbl_koeb_organisk_goedning_detail (f_kod_per_id, f_kod_org_id, "
        "f_kod_indkoebt_maengde_ton,"
        " f_kod_kg_n_pr_ton) VALUES (4, 1, 2, 5), (4, 2, 1, 3), (5, 77, 1, 1);"
        // Sold: group 1 counts, group 2 does not.
        "INSERT INTO tbl_salg_beh_org_goedn_detail (f_sod_per_id, f_sod_org_id, f_sod_solgt_mgd_ton, "
        "f_sod_kg_n_pr_ton,"
        " f_sod_goedningsgruppe) VALUES (4, 1, 10, 1, 1), (4, 2, 100, 1, 2), (6, 2, 100, 1, 2);");
    // There are no livestock lines, so the first pass writes nothing. The purchase pass inserts
    // the row of period 4 and the sales pass updates that same row.
    TdmEjdKonvert1(property, norms).Run();
    // Period 5 is missing because manure type 77 has no norm row.
    EXPECT_EQ(Rows("f_ref_marktab_indk_org"), "4=7.3");
    // The sale in group 1 gives 10 * 1 * 50 / 100 = 5. Period 6 has a sale in group 2 alone and so
    // gets no row, as does the 100 t line of period 4, which would otherwise have added 75.
    EXPECT_EQ(Rows("f_rek_marktab_solgt_husdyr"), "4=5.0");
}

TEST_F(FieldLossStepTest, ATotalsTableThatCannotBeReadIsReportedAndNothingIsWritten) {
    std::vector<std::string> shown;
    // The hook refers to the local vector, so it must not be called after the test body; TearDown
    // resets it.
    MessageHooks().error = [&](const std::string& text) { shown.push_back(text); };
    property.Execute(
        "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_antal_de, f_bed_stald_lagertab_pct_af_n,"
        " f_bed_hsa_id, f_bed_sta_id) VALUES (1, 1, 10, 1, 1);"
        "ALTER TABLE tbl_reftal_kons DROP COLUMN f_rek_marktab_solgt_husdyr");
    // The dropped column belongs to the sales pass, yet the livestock pass stops too. Its line is
    // complete and would otherwise have given period 1 a row with 2.3.
    TdmEjdKonvert1(property, norms).FillLivestockFieldLoss();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("f_rek_marktab_solgt_husdyr"), std::string::npos) << shown[0];
    EXPECT_EQ(Rows("f_rek_marktab_indk_husdyr"), "");
}

} // namespace
} // namespace kv
