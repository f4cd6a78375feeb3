// Evledger's demo norm database: written from the demo set, then read through the norm modules.
#include "tools/kvnormdemo/ev_norm_demo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "evledger/norms/ev_norm_modules.h"
#include "platform/dao/dao_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

const std::filesystem::path kDemo = std::filesystem::path(KV_DEMODATA_DIR) / "evledger" / "ev_norm.demo";

// Goes through the tables that the database itself lists, so a norm table added later is checked
// too and must get demo rows. The second half reads the same database through the norm modules.
TEST(EvNormDemoTest, EveryNormTableHoldsRowsAndTheFixedCodesAreThere) {
    kvtest::TempFolder dir{"kv_evnormdemo_"};
    std::string error;
    ASSERT_TRUE(WriteEvNormDemo(dir / "Ev_NORM.MDB", kDemo, error)) << error;
    TDAODatabase db("dbEvNormer");
    db.DatabaseName = dir / "Ev_NORM.MDB";
    db.Open();
    for (const std::string& table : db.TableNames()) {
        // A search from the end limited to position 0 can match only at the start, so this skips
        // names without the prefix.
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
        // An empty name skips the limit, both for tbl_norm_diverse and for a table without a key
        // column name.
        if (!id.empty()) {
            q.SetSQL("SELECT max(" + id + ") AS m FROM " + table);
            q.Open();
            EXPECT_LE(q.FieldByName("m").AsInteger(), 1000000) << table;
        }
    }

    TEvSession ctx;
    // The period is set before the modules are built on this session; it decides which
    // municipalities are offered below.
    ctx.CurrentPeriodStart = EncodeDate(2004, 1, 1);
    ctx.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
    TEvNormModules norms(db, ctx);
    norms.dmNormerAndet.LoadUnitNames();
    // The place in the list is the unit's number, so 1 is "kg" and 7 is "FE". Place 0 only fills
    // the gap, and the loop starts at 1.
    const char* units[] = {"", "kg", "hkg", "ton", "g", "l", "tablet", "FE"};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(norms.dmNormerAndet.UnitNames[static_cast<std::size_t>(i)], units[i]);
    }
    // Each of these crop groups must have a constant above 0 in the demo set; a missing row must
    // not pass as a zero.
    for (int group : {66, 273, 284, 285, 286}) {
        Variant k;
        norms.dmNormerAfgroeder.Beregningskonstant(group, 2, k);
        EXPECT_GT(k.AsFloat(), 0) << group;
    }
    norms.dmNormerAndet.cdsNormNiveau.Open();
    EXPECT_EQ(norms.dmNormerAndet.cdsNormNiveau.RecordCount(), 3);
    // A municipality that closed before the period is not offered.
    norms.dmNormerAndet.cdsNormKommune.Open();
    // The count depends on the 2004 period above, so changing the period or the demo
    // municipalities can change it.
    EXPECT_EQ(norms.dmNormerAndet.cdsNormKommune.RecordCount(), 2);
    EXPECT_EQ(norms.dmNormerAndet.cdsNormKommune.FieldByName("lf_kom_deposition").AsInteger(), 2);
}

// The row names the field f_ingen, which the write must reject. The error has to name the demo
// file, and the database begun for it must be gone afterwards, so that nobody picks up a
// half-filled one.
TEST(EvNormDemoTest, ABadRowLeavesNoDatabase) {
    kvtest::TempFolder dir{"kv_evnormdemo_"};
    std::ofstream(dir / "bad.demo") << "row tbl_norm_enheder f_enh_id=1 f_ingen=2\n";
    std::string error;
    EXPECT_FALSE(WriteEvNormDemo(dir / "Ev_NORM.MDB", dir / "bad.demo", error));
    EXPECT_NE(error.find("bad.demo"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "Ev_NORM.MDB"));
}

} // namespace
} // namespace kv
