/*
 * Runs the engine choice against a real SQLite file in a temporary folder, checking that the
 * choice is stored, that compacting works under choice 2 and that repair is refused under choice
 * 3.
 */
#include "platform/dao/dao_engine_choice.h"

#include <gtest/gtest.h>

#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(DaoEngineChoiceTest, TheChoiceIsStoredAndOnlyChoiceThreeRefusesRepair) {
    kvtest::TempFolder dir("kv_ev_engine_");
    const std::string file = (dir / "Ev.MDB").string();
    {
        SqliteDatabase db(file, SqliteOpenMode::Create, 1000);
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1);");
    }
    // Needs the process-wide choice to be untouched so far, which is why the test puts 0 back at
    // its end.
    EXPECT_EQ(GetDaoEngineVersion(), 0);
    EXPECT_THROW(SetDaoEngineVersion(4), ERangeError);
    SetDaoEngineVersion(2);
    EXPECT_EQ(GetDaoEngineVersion(), 2);
    EXPECT_NO_THROW(RepairAccessDatabase(file));
    CompactAccessDatabase(file, (dir / "Ev.bak").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "Ev.bak"));

    SetDaoEngineVersion(3);
    try {
        RepairAccessDatabase(file);
        FAIL();
    } catch (const EDAOError& e) {
        EXPECT_EQ(std::string(e.what()), "Repair of database " + file +
                                             " not supportet (DAO 3.6)\r\nTry compressing the database instead");
    }
    // Choice 3 is still set here, yet the error comes from the source file that doesn't exist,
    // since compacting ignores the choice.
    EXPECT_THROW(CompactAccessDatabase((dir / "mangler.mdb").string(), (dir / "x.mdb").string()), EDAOError);
    SetDaoEngineVersion(0);
}

} // namespace
} // namespace kv
