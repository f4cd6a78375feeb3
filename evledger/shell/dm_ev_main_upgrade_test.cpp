/*
 * Runs the manager's structure upgrades on SQLite files in a temporary folder and checks what they
 * leave behind. Each upgrade test writes a norm and a property database at chosen versions, starts
 * a manager on them, calls RunUpgrade and then reads the version row, the columns, the log and the
 * captured error texts. The databases must be in place before Start, because the manager reads
 * their versions when it is built. One test covers the upgrades that succeed and two cover runs
 * that throw and must leave the structure unchanged. A last test, without the fixture, reads the
 * module folders from an ini file.
 */
#include "evledger/shell/dm_ev_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/upgrade_fixture_test_support.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps just the step total announced by StartSteps; the other callbacks do nothing. The pointer
// goes to the fixture's barMaximum, so the number can still be read after the progress object is
// gone, and a later run overwrites it.
struct CountingProgress : TUpgradeProgress {
    int* steps;
    explicit CountingProgress(int* s) : steps(s) {}
    void StartSteps(int maximum) override { *steps = maximum; }
    void StepDone() override {}
    void StartScript(int) override {}
    void LineDone() override {}
    void ProcessMessages() override {}
};

// The database manager on a base folder whose norm and property databases are of older versions.
class ManagerUpgradeTest : public ::testing::Test {
protected:
    // The error hook collects texts in messages, so that a test can count them. It captures the
    // fixture and is global, which is why TearDown has to reset it before the fixture is
    // destroyed.
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { messages.push_back(text); };
        settings.arbejdDir = (base / "Arbejd").string();
        settings.normerDir = (base / "Normer").string();
        settings.ejendomDir = (base / "Ejendom").string();
        settings.intervalDir = (base / "Interval").string();
        settings.moduleDir = (base / "EvLedger").string();
        settings.memberNumber = "4711";
        settings.copyBackDelay = std::chrono::milliseconds(0);
        fs::create_directories(base / "EvLedger" / "Data");
        CreateCurrentDatabase(TUpgradeKind::Property, base / "EvLedger" / "Data" / "ev.mdb");
        fs::create_directories(base / "Normer" / "EvLedger");
        fs::create_directories(base / "Ejendom" / "4711" / "EvLedger");
    }
    void TearDown() override { ResetMessageHooks(); }
    // The progress factory can only be set once the manager exists, so it serves RunUpgrade and
    // not the construction. It records the caption of each progress object it hands out.
    std::unique_ptr<TdmEvMain> Start() {
        auto m = std::make_unique<TdmEvMain>(settings);
        EXPECT_TRUE(m->Ready()) << m->CreateError();
        m->UpgradeProgressFactory = [this](const std::string& caption) {
            captions.push_back(caption);
            return std::make_unique<CountingProgress>(&barMaximum);
        };
        return m;
    }
    // Reads the stored structure version straight from the table, not from the manager's fields. A
    // missing row gives "<ingen>", so a comparison fails with a readable text.
    static std::string Version(TDAODatabase& db, const std::string& table) {
        SqliteStatement st(db.Connection(), "SELECT f_div_vaerdi FROM " + table +
                                                " WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
        return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
    }

    // Must stay the first field: norm and store are initialised from base, and fields are
    // initialised in the order they are declared.
    kvtest::TempFolder base{"kv_evupgrade_"};
    EvMainSettings settings;
    fs::path norm = base / "Normer" / "EvLedger" / "Ev_NORM.MDB";
    fs::path store = base / "Ejendom" / "4711" / "EvLedger" / "Ev.MDB";
    std::vector<std::string> messages, captions;
    // Minus one means that no run has announced its steps yet.
    int barMaximum = -1;
};

TEST_F(ManagerUpgradeTest, ANormDatabaseAtTwelveRunsTheLastStepAndLogsBesideIt) {
    CreateDatabaseAtVersion(TUpgradeKind::Norm, 12, norm);
    CreateDatabaseAtVersion(TUpgradeKind::Property, 0, store);
    auto m = Start();
    ASSERT_EQ(m->NormVersion, 12);
    ASSERT_EQ(m->PropertyVersion, 0);
    const TUpgradeResult r = m->RunUpgrade(m->dbEvNormer, m->NormVersion, 13);
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(Version(m->dbEvNormer, "tbl_norm_diverse"), "13");
    EXPECT_THAT(captions, ElementsAre("    Konverterer normdatabase..."));
    // Going from 12 to 13 is a single step. The property run below announces 14 steps for nine
    // versions, so the total follows the steps and not the difference between the versions.
    EXPECT_EQ(barMaximum, 1);
    EXPECT_TRUE(m->dbEvNormer.TableExists("tbl_norm_kvaelstoffiks_afgr_type"));
    EXPECT_TRUE(fs::exists(norm.parent_path() / "konvertering.ev"));

    const TUpgradeResult p = m->RunUpgrade(m->dbEvEjendom, m->PropertyVersion, 9);
    EXPECT_EQ(p.failures, 0);
    EXPECT_EQ(barMaximum, 14);
    EXPECT_EQ(captions.back(), "    Konverterer ejendomsdatabase...");
    EXPECT_EQ(Version(m->dbEvEjendom, "tbl_diverse"), "9");
    // The log stays in the property's store folder, not beside the working copy.
    std::string log;
    ReadWholeFile(store.parent_path() / "konvertering.ev", log);
    // The log is compared as bytes: F8 is the letter ø in Latin-1. The escape ends there because r
    // is not a hexadecimal digit.
    EXPECT_THAT(log, HasSubstr("K\xF8rer koden: KodeEjd1"));
    // The streamed front() is evaluated only when the expectation fails, that is when messages
    // holds at least one text.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

bool HasColumn(const TDAODatabase& db, const std::string& table, const std::string& column) {
    for (const TDAOColumn& c : db.Columns(table)) {
        if (c.Name == column) {
            return true;
        }
    }
    return false;
}

TEST_F(ManagerUpgradeTest, AFailedStatementLeavesTheDatabaseAsItWasAndNamesItsStep) {
    CreateDatabaseAtVersion(TUpgradeKind::Norm, 12, norm);
    CreateDatabaseAtVersion(TUpgradeKind::Property, 8, store);
    // Adds in advance a column that the upgrade from 8 to 9 also adds, so that its ALTER TABLE
    // fails on a duplicate name. The temporary connection ends with this statement, before the
    // manager starts.
    SqliteDatabase(store, SqliteOpenMode::ExistingOnly, 1000)
        .Exec("ALTER TABLE tbl_salg_beh_org_goedn_kons ADD COLUMN f_sok_de_start_beh DOUBLE");
    auto m = Start();
    // The count already includes the column added above, so an equal count afterwards means that
    // the failed run added nothing.
    const std::size_t before = m->dbEvEjendom.Columns("tbl_salg_beh_org_goedn_kons").size();
    EXPECT_THROW(m->RunUpgrade(m->dbEvEjendom, 8, 9), EUpgradeFailed);
    EXPECT_EQ(Version(m->dbEvEjendom, "tbl_diverse"), "8");
    // The step's other column and the steps' other changes are rolled back with it.
    EXPECT_EQ(m->dbEvEjendom.Columns("tbl_salg_beh_org_goedn_kons").size(), before);
    EXPECT_FALSE(HasColumn(m->dbEvEjendom, "tbl_salg_beh_org_goedn_kons", "f_sok_de_slut_beh"));
    EXPECT_FALSE(HasColumn(m->dbEvEjendom, "tbl_medlem", "f_med_nr"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Konverteringen af ejendomsdatabasen stoppede ved ResEjd13: duplicate column name: "
                           "f_sok_de_start_beh\n\nDatabasen er ikke ændret. Se " +
                               (store.parent_path() / "konvertering.ev").string());
}

TEST_F(ManagerUpgradeTest, AVersionWithoutAnIndexEntryWritesNothing) {
    CreateDatabaseAtVersion(TUpgradeKind::Norm, 12, norm);
    CreateDatabaseAtVersion(TUpgradeKind::Property, 8, store);
    // Ten lies above the target version 9, and the upgrade has no entry to start from at that
    // number.
    SqliteDatabase(store, SqliteOpenMode::ExistingOnly, 1000)
        .Exec("UPDATE tbl_diverse SET f_div_vaerdi = '10' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    auto m = Start();
    ASSERT_EQ(m->PropertyVersion, 10);
    const std::size_t before = m->dbEvEjendom.Columns("tbl_salg_beh_org_goedn_kons").size();
    // The error type differs from the EUpgradeFailed of a failed statement. It comes before any
    // log is created, as the missing konvertering.ev below shows.
    EXPECT_THROW(m->RunUpgrade(m->dbEvEjendom, 10, 9), EConvertError);
    EXPECT_EQ(Version(m->dbEvEjendom, "tbl_diverse"), "10");
    EXPECT_FALSE(fs::exists(store.parent_path() / "konvertering.ev"));
    EXPECT_EQ(m->dbEvEjendom.Columns("tbl_salg_beh_org_goedn_kons").size(), before);
    EXPECT_FALSE(HasColumn(m->dbEvEjendom, "tbl_salg_beh_org_goedn_kons", "f_sok_de_start_beh"));
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(EvMainSettingsTest, TheFieldProgramsFolderComesFromTheModuleSection) {
    kvtest::TempFolder folder{"kv_evsettings_"};
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the settings are read.
    std::ofstream(folder / "CONFIG.INI")
        << "[MODULER]\r\nevledger=C:\\KorvaneW\\EvLedger\r\nmark=C:\\KorvaneW\\Mark\r\n";
    const EvMainSettings s = ReadEvMainSettings(folder / "CONFIG.INI", folder / "EvLedger.str");
    EXPECT_EQ(s.markModuleDir, "C:\\KorvaneW\\Mark");
    EXPECT_EQ(s.moduleDir, "C:\\KorvaneW\\EvLedger");
}

} // namespace
} // namespace kv
