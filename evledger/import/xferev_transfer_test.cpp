/*
 * Runs the field import's second step against two newly created databases and checks the rows it
 * leaves in the registration tables. The fixture seeds the property database with raw rows and the
 * norm database with norms and translations, mixing rows that translate with rows that must drop
 * out. A test builds a transfer for period 7, runs it, reads a target table back as one line of
 * text and compares that with a literal. The cases share one seed, so a row added for one of them
 * can change what another expects.
 */
#include "evledger/import/xferev_transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The registration areas' tables as far as the transfer writes them (the areas bring their own).
const char* kTargets =
    "CREATE TABLE tbl_reftal_n_overskud_detail (f_rnd_id INTEGER PRIMARY KEY AUTOINCREMENT, f_rnd_per_id, "
    "f_rnd_gna_id,"
    " f_rnd_areal_ha, f_rnd_afgroede_2_termin, f_rnd_gdn_id, f_rnd_halm_top_fjernet);";

// Start dates decide many of the outcomes: rows from 2000 and 2003 are valid in the 2004 test
// period, while those from 2030 and the notice norm from 2010 begin too late. Livestock 1201
// brings its own housing translation, 12 to 100000009, whereas 1101 leaves both columns NULL and
// so depends on the table of stable systems.
const char* kNorms =
    "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_niv_id, f_afg_startdato, f_afg_afgroede, "
    "f_afg_prodgrennr,"
    " f_afg_BI_afgr) VALUES (100000001, 1, '2000-01-01 00:00:00', 'Vårbyg', 101, 1),"
    " (100000002, 1, '2000-01-01 00:00:00', 'Kløvergræs', 150, 0),"
    " (100000004, 1, '2000-01-01 00:00:00', 'Græs', 151, 0);"
    "INSERT INTO tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid) VALUES (3, 100000003);"
    "INSERT INTO tbl_norm_husdyrart (f_hsa_id, f_hsa_niv_id, f_hsa_startdato, f_hsa_husdyrart) VALUES"
    " (100000001, 1, '2000-01-01 00:00:00', 'Malkeko'), (1000002, 2, '2000-01-01 00:00:00', 'Egen ko'),"
    " (100000003, 1, '2030-01-01 00:00:00', 'Fremtidsko');"
    "INSERT INTO tbl_xferev_norm_husdyrart (f_xferevnha_markid, f_xferevnha_evid, "
    "f_xferevnha_mark_staldsystem_id,"
    " f_xferevnha_ev_staldsystem_id) VALUES (1101, 100000001, NULL, NULL), (1201, 1000002, 12, 100000009),"
    " (1301, 100000003, NULL, NULL);"
    "INSERT INTO tbl_xferev_norm_staldsystem (f_xferevnss_markid, f_xferevnss_evid, f_xferevnss_startdato) "
    "VALUES"
    " (11, 100000001, '2000-01-01 00:00:00'), (11, 100000002, '2003-01-01 00:00:00'),"
    " (11, 100000005, '2030-01-01 00:00:00');"
    "INSERT INTO tbl_norm_kvaelstoffiks_afgr (f_kva_id, f_kva_niv_id, f_kva_startdato, f_kva_prodgrennr,"
    " f_kva_tek_afgroedetype_id) VALUES (100000001, 1, '2000-01-01 00:00:00', 150, 286),"
    " (100000002, 1, '2000-01-01 00:00:00', 160, 285), (100000003, 1, '2000-01-01 00:00:00', 170, 284),"
    " (100000004, 1, '2000-01-01 00:00:00', 180, 66);"
    "INSERT INTO tbl_norm_udsaed (f_uds_id, f_uds_niv_id, f_uds_startdato, f_uds_prodgrennr) VALUES"
    " (100000001, 1, '2000-01-01 00:00:00', 1);"
    "INSERT INTO tbl_xferev_norm_sproejtemiddel (f_xferevnsm_markid, f_xferevnsm_evid) VALUES (5001, "
    "100000001);"
    "INSERT INTO tbl_xferev_norm_goedningsnormgrp (f_xferevngn_markid, f_xferevngn_evid) VALUES (7, "
    "100000007);"
    "INSERT INTO tbl_xferev_norm_pltdirbekendtg (f_xferevnpdb_markid, BKG_NORMTID, BKG_SLUTTID, "
    "f_xferevnpdb_evid,"
    " f_gna_startdato, f_gna_slutdato, f_xferevnpdb_ingen_beregnning) VALUES"
    " (1, '2002-08-01 00:00:00', '2099-12-31 00:00:00', 100000011, '2000-01-01', '2099-12-31', 0),"
    " (1, '2003-08-01 00:00:00', '2099-12-31 00:00:00', 100000012, '2000-01-01', '2099-12-31', 0),"
    " (2, '2003-08-01 00:00:00', '2099-12-31 00:00:00', 100000021, '2000-01-01', '2099-12-31', 1),"
    " (3, '2010-08-01 00:00:00', '2099-12-31 00:00:00', 100000031, '2000-01-01', '2099-12-31', 0);";

// Several codes have no counterpart in kNorms on purpose: crop 999, livestock 9999, nitrogen crop
// 190, seed 2 and product 5999 must all disappear on the way. A code changed here has to be
// changed in kNorms too, or its line drops out as well.
const char* kRaw =
    "INSERT INTO tbl_xferev_areal_og_produktion (f_xferevap_dyrket_areal, f_xferevap_ej_dyrket_areal,"
    " f_xferevap_forpagt_areal, f_xferevap_harmoni_areal) VALUES (80, 5, 20, 75);"
    "INSERT INTO tbl_xferev_afgroeder (f_xferevafg_afgroede, f_xferevafg_afgroede_areal,"
    " f_xferevafg_udb_ho_pro_mgd_pr_ha, f_xferevafg_enhed) VALUES (101, 10, 55, 3), (150, 4, 0, 9), (151, 0, "
    "0, 8),"
    " (999, 3, 40, 3);"
    "INSERT INTO tbl_xferev_besaetning (f_xferevbes_husdyrart, f_xferevbes_staldsystem, "
    "f_xferevbes_antal_aarsdyr,"
    " f_xferevbes_antal_de) VALUES (1101, 11, 12.5, 10), (1201, 12, 3, 2), (1201, 13, 3, 2), (1301, 11, 1, "
    "1),"
    " (9999, 11, 1, 1);"
    "INSERT INTO tbl_xferev_salg_og_beh_org_goedn (f_xferevsbog_id, f_xferevsbog_type, f_xferevsbog_kg_n,"
    " f_xferevsbog_kg_n_pr_de, f_xferevsbog_udnkrav) VALUES (1, 2, -40, -4, 75), (1, 3, 5, 1, 0), (2, 3, -6, "
    "1, 0),"
    " (1, 4, 7, 1, 0), (2, 4, 8, 1, 0), (1, 5, 9, 1, 0), (2, 5, 10, 1, 0), (1, 6, 11, 1, 0), (2, 6, 12, 1, "
    "0);"
    "INSERT INTO tbl_xferev_kvaelstoffiksering (f_xferevnfix_afgrode_n_fik, f_xferevnfix_afg_areal_n_fik,"
    " f_xferevnfix_udb_pro_n_fik_pr_ha, f_xferevnfix_enhed, f_xferevnfix_hang_n_fik_pr_ha, "
    "f_xferevnfix_jordtype,"
    " f_xferevnfix_n_goedsk_husdyr) VALUES (150, 2, 300, 1, 40, 4, -25), (160, 3, 200, 1, 0, 5, 0),"
    " (170, 4, 100, 1, 0, 6, 0), (180, 5, 7, 1, 0, 7, 0), (190, 6, 1, 1, 0, 1, 0);"
    "INSERT INTO tbl_xferev_koeb_og_beh_udsaed (f_xferevkbu_udsaed_art, f_xferevkbu_reg_udsaed_mgd_kg) VALUES"
    " (1, 180), (2, 50);"
    "INSERT INTO tbl_xferev_aktivstof (f_xferevasf_sprojte_middel_navn, f_xferevast_sprojte_middel_normnr,"
    " f_xferevasf_sprojte_middel_mgd) VALUES ('Roundup', 5001, 3), ('Ukendt', 5999, 1);"
    "INSERT INTO tbl_xferev_Glyphosat_og_Flyvhavre (f_xferevGF_type, f_xferevGF_Value) VALUES (0, 0.25), (1, "
    "1.5);"
    "INSERT INTO tbl_xferev_behandlingsindex (f_xferevbix_afgrode, f_xferevbix_sort, "
    "f_xferevbix_afgrode_areal)"
    " VALUES (101, 'A,B', 10), (150, '', 4);"
    "INSERT INTO tbl_xferev_referencetal (f_xferevref_pld_afg_fordeling, f_xferevref_gdn_norm_grp,"
    " f_xferevref_fjernet_halm_top, f_xferevref_areal, f_xferevref_termin) VALUES (1, 7, 1, 10, 0), (1, 8, "
    "0, 2, 1),"
    " (2, 7, 0, 3, 0), (3, 7, 0, 4, 0);";

// A new fixture object, and with it a new pair of databases, is made for each test, so the tests
// do not depend on their order.
class FieldTransferTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on half-built
    // databases.
    void SetUp() override {
        // Collects error texts instead of showing them. The hook captures this fixture and
        // therefore has to be reset before the fixture goes away.
        MessageHooks().error = [this](const std::string& text) { messages.push_back(text); };
        std::string error;
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, folder / "Ev.MDB", error)) << error;
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, folder / "Ev_NORM.MDB", error)) << error;
        property.DatabaseName = folder / "Ev.MDB";
        property.Open();
        // This table's value columns have no declared type, so SQLite keeps each value in the type
        // it was written with. That is why the expected texts tell 1.0, a double, from 0, an
        // integer.
        property.Execute(kTargets);
        property.Execute(kRaw);
        norms.DatabaseName = folder / "Ev_NORM.MDB";
        norms.Open();
        norms.Execute(kNorms);
    }
    // Drops the hook while the messages vector it writes to still exists.
    void TearDown() override { ResetMessageHooks(); }
    // The query must name its one column x. A NULL anywhere in a || chain makes the whole x NULL,
    // and group_concat skips NULLs, so queries wrap optional columns in IFNULL to keep the row
    // visible. No rows at all give NULL, which is returned as an empty text.
    std::string Rows(const std::string& sql) {
        SqliteStatement st(property.Connection(), "SELECT group_concat(x, ' ') FROM (" + sql + ")");
        st.Step();
        return st.ColumnIsNull(0) ? "" : std::string(st.ColumnText(0));
    }
    // Period 7: 2004.
    TXferevTransfer Transfer() {
        // A new object on each call, so a repeated import in a test carries nothing over from the
        // first except what is in the databases.
        return TXferevTransfer(property, norms, {7, EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31)});
    }

    // Declared before the databases so that it is destroyed after them: members go in reverse
    // order, and the database files lie in this folder.
    kvtest::TempFolder folder{"kv_transfer_"};
    TDAODatabase property{"dbEvEjendom"};
    TDAODatabase norms{"dbEvNormer"};
    std::vector<std::string> messages;
};

TEST_F(FieldTransferTest, CropsNeedANormAndAUnitOrAnAmount) {
    ASSERT_TRUE(Transfer().TransferToRegistration()) << messages.front();
    // 101 with its translated unit; 150 untranslated with an area gets unit 0 and no yield;
    // 151 without area or yield and 999 without a crop norm give no line.
    EXPECT_EQ(Rows("SELECT f_agr_afg_id || ':' || f_agr_areal_ha || ':' || "
                   "IFNULL(f_agr_udbytte_kg_el_fe_pr_ha, '-') ||"
                   " ':' || f_agr_enhed AS x FROM tbl_afgroeder WHERE f_agr_per_id = 7"),
              "100000001:10.0:55.0:100000003 100000002:4.0:-:0");
}

// The last figure comes out as the level of the livestock norm row: 1 for 100000001 and 2 for
// 1000002. Raw livestock 1201 occurs twice, and its row with housing 13 gives no line.
TEST_F(FieldTransferTest, LivestockTakesTheTranslationValidInThePeriod) {
    ASSERT_TRUE(Transfer().TransferToRegistration());
    // 1101: the stable system valid before the period's end (2003, not 2030); 1201: the pair's
    // own stable system, only for its housing 12; 1301 starts after the period: no line.
    EXPECT_EQ(
        Rows("SELECT f_bed_hsa_id || '/' || f_bed_sta_id || '/' || f_bed_ant_aarsdyr_el_dyr_prod || '/' ||"
             " f_bed_niveau AS x FROM tbl_besaetning_detail"),
        "100000001/100000002/12.5/1 1000002/100000009/3.0/2");
}

// The expected ids fit 20 + 2 * (type - 2) + (id - 1). Raw id 2 of type 5 gives 20 + 6 + 1 = 27
// with its amount 10. The seed has no row with id 2 and type 2, and 21 is absent from the result.
TEST_F(FieldTransferTest, SaleAndStockKindsArePositiveAndNeverOtherManureSold) {
    ASSERT_TRUE(Transfer().TransferToRegistration());
    EXPECT_EQ(Rows("SELECT f_sos_var_id || '=' || f_sos_kg_n AS x FROM tbl_salg_beh_org_goedn_sum ORDER BY "
                   "f_sos_var_id"),
              "20=40 22=5 23=6 24=7 25=8 26=9 27=10 28=11 29=12");
    // The raw figure per unit is -4 and loses its sign just as the amount does.
    EXPECT_EQ(Rows("SELECT f_sos_kg_n_pr_de || '/' || f_UdnKrav AS x FROM tbl_salg_beh_org_goedn_sum WHERE "
                   "f_sos_var_id = 20"),
              "4/75.0");
    // The other eight raw rows carry 1 in this column, so a count of one shows that the figure is
    // kept for id 20 alone.
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_salg_beh_org_goedn_sum WHERE f_sos_kg_n_pr_de IS NOT NULL"),
              "1");
}

// The crop type of the norm row decides which columns are filled. Type 286 (crop 150) takes both
// fertiliser figures and the yield, 285 a seed amount and the yield, 284 a clover percentage and
// the yield, and 66 none of the five. Crop 190 has no norm row and gives no line.
TEST_F(FieldTransferTest, NitrogenFixationByCropType) {
    ASSERT_TRUE(Transfer().TransferToRegistration());
    EXPECT_EQ(
        Rows(
            "SELECT f_kvd_kva_id || ':' || IFNULL(f_kvd_n_goedskning_kg_n_pr_ha, '-') || ':' ||"
            " IFNULL(f_kvd_n_goedsk_kg_n_pr_ha_husd, '-') || ':' || IFNULL(f_kvd_udsaed_kg_pr_ha, '-') || "
            "':' ||"
            " IFNULL(f_kvd_kloeverprocent_pct_af_ts, '-') || ':' || IFNULL(f_kvd_udbytte_kg_el_fe_pr_ha, '-')"
            " AS x FROM tbl_kvaelstoffiksering_detail"),
        "100000001:40:-25:-:-:300 100000002:-:-:60.0:-:200 100000003:-:-:-:100:100 100000004:-:-:-:-:-");
}

TEST_F(FieldTransferTest, TheOtherAreasTranslatedOrLeftOut) {
    ASSERT_TRUE(Transfer().TransferToRegistration());
    EXPECT_EQ(
        Rows("SELECT f_kud_uds_id || '=' || f_kud_indkoebt_maengde_kg AS x FROM tbl_koeb_beh_udsaed_detail"),
        "100000001=180");
    EXPECT_EQ(Rows("SELECT f_pad_spr_id || '=' || f_pad_maengde AS x FROM tbl_pesticider_aktivstof_detail"),
              "100000001=3.0");
    // Crop 150 also has a raw row, but its norm has f_afg_BI_afgr 0 where crop 101 has 1, and only
    // 101 gets a line.
    EXPECT_EQ(Rows("SELECT f_pbd_afg_id || ':' || f_pbd_sort AS x FROM tbl_pesticider_beh_index_detail"),
              "100000001:A,B");
    // Raw type 0 ends in the first column and type 1 in the second, both in the one row of the
    // period.
    EXPECT_EQ(Rows("SELECT f_pbd_flyvehavremidler_BI || '/' || f_pbd_kvik_BI AS x FROM "
                   "tbl_pesticider_beh_index_maaltal"
                   " WHERE f_pbd_per_id = 7"),
              "0.25/1.5");
    // Group 1: the latest notice norm from before the period; group 2 refuses a calculation;
    // group 3 is valid only after the period's start. Norm group 8 has no translation.
    EXPECT_EQ(Rows("SELECT f_rnd_gna_id || ':' || f_rnd_gdn_id || ':' || f_rnd_afgroede_2_termin || ':' ||"
                   " f_rnd_halm_top_fjernet AS x FROM tbl_reftal_n_overskud_detail"),
              "100000012:100000007:0:1.0 100000012:8:1:0.0");
    EXPECT_EQ(
        Rows(
            "SELECT f_are_dyrket_ha || '/' || f_are_harmoniareal AS x FROM tbl_areal WHERE f_are_per_id = 7"),
        "80.0/75.0");
}

TEST_F(FieldTransferTest, ASecondImportReplacesThePeriodsLinesAndKeepsOtherPeriods) {
    property.Execute(
        "INSERT INTO tbl_afgroeder (f_agr_per_id, f_agr_afg_id) VALUES (7, 42), (8, 43);"
        "INSERT INTO tbl_pesticider_beh_index_maaltal (f_pbd_per_id, f_pbd_kvik_Maal_id) VALUES (7, 5)");
    ASSERT_TRUE(Transfer().TransferToRegistration());
    // The second run must end with the same lines as the first; without the removal each crop
    // would stand twice.
    ASSERT_TRUE(Transfer().TransferToRegistration());
    EXPECT_EQ(Rows("SELECT f_agr_per_id || ':' || f_agr_afg_id AS x FROM tbl_afgroeder ORDER BY "
                   "f_agr_per_id, f_agr_afg_id"),
              "7:100000001 7:100000002 8:43");
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_besaetning_detail"), "2");
    EXPECT_EQ(
        Rows("SELECT f_pbd_kvik_Maal_id || '/' || f_pbd_kvik_BI AS x FROM tbl_pesticider_beh_index_maaltal"),
        "5/1.5");
}

TEST_F(FieldTransferTest, EachStepIsAnnouncedInTurn) {
    std::vector<std::string> captions;
    ASSERT_TRUE(Transfer().TransferToRegistration([&](const std::string& c) { captions.push_back(c); }));
    // An ASSERT because the lines below index up to captions[13], which would run past the end of
    // a shorter list.
    ASSERT_EQ(captions.size(), 14u);
    EXPECT_EQ(captions[0], "      Overfører data til Areal og Produktion");
    EXPECT_EQ(captions[1], captions[2]); // soil types and irrigation
    EXPECT_EQ(captions[13], "      Overfører data vedr. Referencetal");
}

TEST_F(FieldTransferTest, AFailureUndoesTheWholeTransferAndKeepsTheEarlierLines) {
    ASSERT_TRUE(Transfer().TransferToRegistration());
    // A missing table is not a constraint refusal, so it must stop the transfer rather than cost a
    // single line.
    property.Execute("DROP TABLE tbl_reftal_n_overskud_detail");
    EXPECT_FALSE(Transfer().TransferToRegistration());
    EXPECT_THAT(
        messages,
        ElementsAre("Importerede markdata kan ikke lægges på plads i Evledger.  Alle overførte data er "
                    "slettet."));
    // The two crop lines are those of the first, successful run: the removal that comes before the
    // writing has been rolled back too.
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_afgroeder"), "2");
    // A transaction left open would hold back whatever the caller writes next on this connection.
    EXPECT_FALSE(property.InTransaction());
}

} // namespace
} // namespace kv
