// Evledger's demo norm database: written from the demo set, then read through the norm modules.
#include "evledger/normdemo/ev_norm_demo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "evledger/norms/ev_norm_modules.h"
#include "platform/dao/dao_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

const std::filesystem::path kDemo = std::filesystem::path(KV_DEMODATA_DIR) / "evledger" / "ev_norm.demo";

// The demo norm database written into a fresh folder and opened.
class EvNormDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteEvNormDemo(dir / "Ev_NORM.MDB", kDemo, error)) << error;
        db.DatabaseName = dir / "Ev_NORM.MDB";
        db.Open();
    }
    kvtest::TempFolder dir{"kv_evnormdemo_"};
    TDAODatabase db{"dbEvNormer"};
};

TEST_F(EvNormDemoTest, EveryNormTableHoldsRowsAndTheFixedCodesAreThere) {
    for (const std::string& table : db.TableNames()) {
        if (table.rfind("tbl_norm_", 0) != 0) {
            continue; // the translation tables come with the structure upgrade
        }
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT count(*) AS n FROM " + table);
        q.Open();
        EXPECT_GT(q.FieldByName("n").AsInteger(), 0) << table;
        // Delivered national rows keep to ids up to 1000000.
        const std::string id = table == "tbl_norm_diverse" ? "" : db.KeyColumn(table);
        if (!id.empty()) {
            q.SetSQL("SELECT max(" + id + ") AS m FROM " + table);
            q.Open();
            EXPECT_LE(q.FieldByName("m").AsInteger(), 1000000) << table;
        }
    }

    TEvSession ctx;
    ctx.CurrentPeriodStart = EncodeDate(2004, 1, 1);
    ctx.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
    TEvNormModules norms(db, ctx);
    norms.dmNormerAndet.LoadUnitNames();
    const char* units[] = {"", "kg", "hkg", "ton", "g", "l", "tablet", "FE"};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(norms.dmNormerAndet.UnitNames[static_cast<std::size_t>(i)], units[i]);
    }
    for (int group : {66, 273, 284, 285, 286}) {
        Variant k;
        norms.dmNormerAfgroeder.Beregningskonstant(group, 2, k);
        EXPECT_GT(k.AsFloat(), 0) << group;
    }
    norms.dmNormerAndet.cdsNormNiveau.Open();
    EXPECT_EQ(norms.dmNormerAndet.cdsNormNiveau.RecordCount(), 3);
    // A municipality that closed before the period is not offered.
    norms.dmNormerAndet.cdsNormKommune.Open();
    EXPECT_EQ(norms.dmNormerAndet.cdsNormKommune.RecordCount(), 2);
    EXPECT_EQ(norms.dmNormerAndet.cdsNormKommune.FieldByName("lf_kom_deposition").AsInteger(), 2);
}

// The ids the registration areas and the norm pages look up as they stand: each row is in the
// demo set, in its group where it has one.
TEST_F(EvNormDemoTest, EveryFixedIdTheAreasReadIsInTheDemoSet) {
    const struct {
        const char* table;
        const char* key;
        int id;
        const char* groupColumn; // empty: the row is not grouped
        int group;
    } fixed[] = {
        // Livestock categories (cattle, pigs, poultry) and DE calculation types "1", "2", "3".
        {"tbl_norm_tekster", "f_tek_id", 257, "f_tek_teg_id", 81},
        {"tbl_norm_tekster", "f_tek_id", 258, "f_tek_teg_id", 81},
        {"tbl_norm_tekster", "f_tek_id", 259, "f_tek_teg_id", 81},
        {"tbl_norm_tekster", "f_tek_id", 268, "f_tek_teg_id", 82},
        {"tbl_norm_tekster", "f_tek_id", 269, "f_tek_teg_id", 82},
        {"tbl_norm_tekster", "f_tek_id", 253, "f_tek_teg_id", 82},
        // The N-fixing crop types are texts of group 84 and keys of their constants.
        {"tbl_norm_tekster", "f_tek_id", 66, "f_tek_teg_id", 84},
        {"tbl_norm_tekster", "f_tek_id", 273, "f_tek_teg_id", 84},
        {"tbl_norm_kvaelstoffiks_afgr_type", "f_kvat_id", 66, "", 0},
        {"tbl_norm_kvaelstoffiks_afgr_type", "f_kvat_id", 273, "", 0},
        {"tbl_norm_kvaelstoffiks_afgr_type", "f_kvat_id", 284, "", 0},
        {"tbl_norm_kvaelstoffiks_afgr_type", "f_kvat_id", 285, "", 0},
        {"tbl_norm_kvaelstoffiks_afgr_type", "f_kvat_id", 286, "", 0},
        // Text groups filtered by number: waste, data basis, livestock, pesticides, crops, areas.
        {"tbl_norm_tekstgruppe", "f_teg_id", 1, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 2, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 3, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 26, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 27, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 28, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 29, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 30, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 31, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 32, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 81, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 82, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 83, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 84, "", 0},
        {"tbl_norm_tekstgruppe", "f_teg_id", 89, "", 0},
        // The feed the user names in free text; livestock manure, the only group manure applied offers.
        {"tbl_norm_fodermiddel", "f_fdm_id", -1, "", 0},
        {"tbl_norm_goedningsgruppe", "f_gdg_id", 1, "", 0},
        // The field transfer's mineral fertiliser goods type, in the fertiliser areas' group.
        {"tbl_norm_varetype", "f_var_id", 7, "f_var_gruppenr", 3},
        // Units at fixed indexes, fuel groups.
        {"tbl_norm_enheder", "f_enh_id", 1, "", 0},
        {"tbl_norm_enheder", "f_enh_id", 7, "", 0},
        {"tbl_norm_braendstofart", "f_brt_id", 1, "", 0},
        {"tbl_norm_braendstofart", "f_brt_id", 2, "", 0},
    };
    for (const auto& f : fixed) {
        TDAOQuery q;
        q.SetDatabase(&db);
        const std::string group = *f.groupColumn ? std::string(f.groupColumn) : "0";
        q.SetSQL("SELECT " + group + " AS g FROM " + f.table + " WHERE " + f.key + " = " +
                 std::to_string(f.id));
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << f.table << " " << f.id;
        EXPECT_EQ(q.FieldByName("g").AsInteger(), f.group) << f.table << " " << f.id;
    }
    // Every goods group an area filters on holds a goods type.
    for (int group : {1, 2, 3, 5, 6, 7}) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT count(*) AS n FROM tbl_norm_varetype WHERE f_var_gruppenr = " +
                 std::to_string(group));
        q.Open();
        EXPECT_GT(q.FieldByName("n").AsInteger(), 0) << group;
    }
    // Every animal type has a category and a calculation type of the fixed ids.
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(
        "SELECT count(*) AS n FROM tbl_norm_husdyrart WHERE f_hsa_tek_kategori_id NOT IN (257, 258, 259) "
        "OR f_hsa_tek_type_id NOT IN (268, 269, 253)");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST(EvNormDemo, ABadRowLeavesNoDatabase) {
    kvtest::TempFolder dir{"kv_evnormdemo_"};
    std::ofstream(dir / "bad.demo") << "row tbl_norm_enheder f_enh_id=1 f_ingen=2\n";
    std::string error;
    EXPECT_FALSE(WriteEvNormDemo(dir / "Ev_NORM.MDB", dir / "bad.demo", error));
    EXPECT_NE(error.find("bad.demo"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "Ev_NORM.MDB"));
}

} // namespace
} // namespace kv
