// The user's settings database: loaded over the working database at sign-on, its setups brought
// to the current format, a user row whose initials are not the file's mended, and saved back.
#include "menu/user_settings_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_test_fixture.h"
#include "menu/demo_base_folder.h"
#include "platform/file_bytes.h"
#include "platform/win_path.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh demo base folder and a suite configuration that points to it. Tests
// prepare a user's file directly, run the load and read, and then open the user's file again to
// see what was saved.
class UserSettingsDatabase : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        std::ofstream(module_) << "#!/bin/sh\n";
        std::string error;
        ASSERT_TRUE(CreateDemoBaseFolder(base_, module_, error)) << error;
        // The base folder is registered before the configuration is reset and set up again, so
        // that the suite paths of this test resolve inside its own folder.
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", base_.string() + "/"));
        ResetSuiteConfig();
        SuiteProgram program;
        program.fileName = "menu";
        SetUpSuiteConfig(program);
    }
    void TearDown() override {
        // The converter is global, and those installed by the tests capture local variables by
        // reference. Left in place, it would reach into a finished test.
        SetConvertSetups(nullptr);
        SuiteFolderTest::TearDown();
    }

    // Runs statements on a settings file, then reads what the last select found.
    struct TFile {
        // The handler captures this and hands out connect, so a TFile must not be moved. The
        // members are declared in the order connect, layer, db, so the connection goes first on
        // destruction.
        explicit TFile(const fs::path& file) : connect(SQLiteConnectString(file)) {
            layer.GetODBCConnectString = [this](const std::string&, const std::string&, const std::string&) {
                return std::optional<std::string>(connect);
            };
            db = std::make_unique<ODBCdbCl>("OPSDB", "admin", "", layer);
        }
        void Exec(const std::string& sql) {
            ODBCSTMT stmt(*db);
            // The return code is dropped: a statement that fails shows up later, in the values the
            // test expects.
            stmt.SQLExecDirect(sql);
        }
        std::optional<int> Version(int module) {
            ODBCSTMT stmt(*db);
            TRec_OPSDB_VERSION row{};
            if (stmt.SQLSelect(OPSDB_VERSION, &row, " WHERE VER_FAG = " + std::to_string(module)) != 0)
                return std::nullopt;
            return row.VER_BRUGERVERSION;
        }
        std::vector<std::pair<int, std::string>> Setups() {
            std::vector<std::pair<int, std::string>> rows;
            ODBCSTMT stmt(*db);
            TRec_OPSDB_OPSAET row{};
            // Ordered by OPS_ID, so the rows come in the order of the ids given to AddSetup and
            // can be compared as a list.
            for (RETCODE rc = stmt.SQLSelect(OPSDB_OPSAET, &row, " ORDER BY OPS_ID"); rc == 0;
                 rc = stmt.SQLFetch())
                rows.emplace_back(row.OPS_FAG, row.OPS_BRUGER);
            return rows;
        }
        std::string UserInitials() {
            ODBCSTMT stmt(*db);
            TRec_OPSDB_BRUGER row{};
            stmt.SQLSelect(OPSDB_BRUGER, &row, "");
            return row.BRU_INITIALER;
        }
        std::string connect;
        TODBCLayer layer;
        std::unique_ptr<ODBCdbCl> db;
    };

    void AddSetup(TFile& file, int module, const char* user, int id) {
        TRec_OPSDB_OPSAET row{};
        std::strcpy(row.OPS_BRUGER, user);
        row.OPS_ID = id;
        row.OPS_FAG = module;
        ODBCSTMT stmt(*file.db);
        ASSERT_EQ(stmt.SQLInsert(OPSDB_OPSAET, &row), 0);
    }

    fs::path UserFile(const char* initials) const {
        return base_ / "bruger" / (std::string("brug_") + initials + ".mdb");
    }

    // These initializers run in the constructor, so root_ must have its value from the base
    // class's constructor, before any SetUp.
    const fs::path base_ = root_ / "KorvaneW";
    const fs::path module_ = root_ / "kvmodul";
};

TEST_F(UserSettingsDatabase, OldMenuSetupsAreTakenOverAndUpgradedAndTheFileIsSavedBack) {
    {
        // The block closes this connection before LoadUserDatabase copies the file.
        TFile file(UserFile("DEM"));
        file.Exec("DELETE FROM OPSDB_VERSION");
        file.Exec("INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-1, 1)");
        AddSetup(file, -1, "DEM", 1);
        // Module 10 is neither the old menu nor the menu, so its setup has to come through the
        // takeover unchanged.
        AddSetup(file, 10, "DEM", 2);
    }
    std::vector<std::string> upgrades;
    // Records each call and leaves to as it was, which UpgradeUserSetups takes as the goal being
    // reached.
    SetConvertSetups([&](ODBCdbCl&, int module, int from, int& to) {
        upgrades.push_back(std::to_string(module) + ":" + std::to_string(from) + "->" + std::to_string(to));
        return true;
    });
    std::string error;
    ASSERT_TRUE(LoadUserDatabase("DEM", error)) << error;
    TMEBruger rec;
    std::string message;
    ASSERT_TRUE(ReadUserRecord(rec, "DEM", message)) << message;
    EXPECT_STREQ(rec.initialer, "DEM");
    EXPECT_STREQ(rec.defaultmedlem, "1001");
    EXPECT_EQ(message, "");
    // Two steps: the old menu's setups go from 1 to 3 under -1, and after the move to -2 they go
    // from 3 to 4.
    EXPECT_EQ(upgrades, (std::vector<std::string>{"-1:1->3", "-2:3->4"}));
    // Opens the user's own file rather than the working copy, so the values also prove that the
    // read saved its changes.
    TFile saved(UserFile("DEM"));
    EXPECT_EQ(saved.Version(-1), 3);
    EXPECT_EQ(saved.Version(-2), 4);
    EXPECT_EQ(saved.Setups(), (std::vector<std::pair<int, std::string>>{{-2, "DEM"}, {10, "DEM"}}));
}

TEST_F(UserSettingsDatabase, OnlyTheMenusVersion4RowGetsTheOldMenusRowOf3AndNoUpgrade) {
    {
        TFile file(UserFile("DEM"));
        file.Exec("DELETE FROM OPSDB_VERSION");
        file.Exec("INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-2, 4)");
    }
    int upgrades = 0;
    // Would report success if called, so the read cannot fail on its account; the counter alone
    // shows whether an upgrade was tried.
    SetConvertSetups([&](ODBCdbCl&, int, int, int&) { return ++upgrades > 0; });
    std::string error;
    ASSERT_TRUE(LoadUserDatabase("DEM", error)) << error;
    TMEBruger rec;
    std::string message;
    ASSERT_TRUE(ReadUserRecord(rec, "DEM", message)) << message;
    EXPECT_EQ(upgrades, 0);
    TFile saved(UserFile("DEM"));
    // The missing row is first inserted at 1 and then set to 3, because the menu stands at 4.
    EXPECT_EQ(saved.Version(-1), 3);
    EXPECT_EQ(saved.Version(-2), 4);
}

// A user's file made read-only is never replaced: saving over it is refused and leaves its bytes
// and mode bits; loading it into the working copy leaves the copy writable.
TEST_F(UserSettingsDatabase, AReadOnlyUserFileIsRefusedAndKeepsItsMode) {
    std::string error;
    ASSERT_TRUE(LoadUserDatabase("DEM", error)) << error;
    fs::permissions(UserFile("DEM"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string before;
    ASSERT_EQ(ReadWholeFile(UserFile("DEM"), before), 0);
    {
        TFile working(ResolvePath(WorkingSettingsDatabaseName()));
        // Makes the working copy differ from the user's file; otherwise a save that went through
        // would leave equal bytes and the comparison below would prove nothing.
        working.Exec("UPDATE OPSDB_BRUGER SET BRU_BRUGERNAVN = 'Ændret'");
    }
    EXPECT_FALSE(SaveUserDatabase("DEM", error));
    EXPECT_THAT(error, ::testing::HasSubstr("skrivebeskyttet"));
    // The mask keeps the nine read, write and execute bits, so other mode bits do not disturb the
    // comparison.
    EXPECT_EQ(fs::status(UserFile("DEM")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string after;
    ASSERT_EQ(ReadWholeFile(UserFile("DEM"), after), 0);
    EXPECT_EQ(after, before);
    // The other direction is allowed: the read-only file is now the source, and its mode must not
    // pass to the working copy, which later operations have to write.
    ASSERT_TRUE(LoadUserDatabase("DEM", error)) << error;
    EXPECT_NE(fs::status(ResolvePath(WorkingSettingsDatabaseName())).permissions() & fs::perms::owner_write,
              fs::perms::none);
}

TEST_F(UserSettingsDatabase, AUserRowWithOtherInitialsTakesTheFilesAndSoDoItsSetups) {
    // A plain file copy gives a file named for ABC whose user row still says DEM.
    fs::copy_file(UserFile("DEM"), UserFile("ABC"));
    {
        TFile file(UserFile("ABC"));
        AddSetup(file, -2, "DEM", 1);
        // XYZ is neither the old nor the new initials, so this setup must keep its owner when
        // DEM's is renamed.
        AddSetup(file, -2, "XYZ", 2);
    }
    std::string error;
    ASSERT_TRUE(LoadUserDatabase("ABC", error)) << error;
    TMEBruger rec;
    std::string message;
    // The mended inconsistency is a notice and not a failure: the read returns true and still
    // fills message.
    ASSERT_TRUE(ReadUserRecord(rec, "ABC", message));
    EXPECT_STREQ(rec.initialer, "ABC");
    EXPECT_EQ(message,
              "Der er inkonsistens mellem Filnavn og initialer registreret i brugerfilen opdatering udføres "
              "automatisk");
    TFile saved(UserFile("ABC"));
    EXPECT_EQ(saved.UserInitials(), "ABC");
    EXPECT_EQ(saved.Setups(), (std::vector<std::pair<int, std::string>>{{-2, "ABC"}, {-2, "XYZ"}}));
    EXPECT_EQ(TFile(UserFile("DEM")).UserInitials(), "DEM") << "the other user's file is untouched";

    ASSERT_TRUE(LoadUserDatabase("DEM", error));
    // message still holds the text from ABC's read, so the empty value expected below also shows
    // that it is cleared on entry.
    ASSERT_TRUE(ReadUserRecord(rec, "dem", message));
    EXPECT_EQ(message, "") << "initials compare without regard to case";
    EXPECT_STREQ(rec.initialer, "DEM");
}

TEST_F(UserSettingsDatabase, SetupsThatCannotBeUpgradedRefuseTheSignOn) {
    {
        TFile file(UserFile("DEM"));
        file.Exec("DELETE FROM OPSDB_VERSION");
        file.Exec("INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-1, 3)");
        // The menu has its own row at 2, so the takeover is skipped and the upgrade from 2 to 4 is
        // tried directly. No converter is installed and a setup is stored for -2, so it has to be
        // refused.
        file.Exec("INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-2, 2)");
        AddSetup(file, -2, "DEM", 1);
    }
    std::string error;
    ASSERT_TRUE(LoadUserDatabase("DEM", error));
    TMEBruger rec;
    std::string message;
    EXPECT_FALSE(ReadUserRecord(rec, "DEM", message));
    // Searching backwards from position 0 can match at the start alone, so this checks the
    // beginning of the text.
    EXPECT_EQ(message.rfind("Bruger-databasen for den valgte bruger er forældet", 0), 0u) << message;
}

TEST_F(UserSettingsDatabase, InitialsThatCannotNameAFileAreRefused) {
    std::string error;
    // Empty, four characters long, a path upwards, a space and a slash: none of these may reach a
    // file name.
    for (const char* initials : {"", "ABCD", "../", "a b", "A/B"})
        EXPECT_FALSE(LoadUserDatabase(initials, error)) << initials;
    // QQ is well formed, so it passes the check of the initials and fails on reading the missing
    // file, before the working database is touched.
    EXPECT_FALSE(LoadUserDatabase("QQ", error)) << "no such user";
    EXPECT_TRUE(fs::exists(base_ / "admin" / "opsdb.mdb")) << "the working database stays";
}

TEST_F(UserSettingsDatabase, DanishInitialsNameAUtf8FileMadeFromTheTemplateOnce) {
    std::string error;
    // The literal is split so that the digit 1 is not taken into the hex escape.
    ASSERT_TRUE(CreateUserDatabase("\xC6" "1", error)) << error; // "Æ1" in Windows-1252
    EXPECT_TRUE(fs::exists(base_ / "bruger" / "brug_Æ1.mdb"));
    EXPECT_FALSE(CreateUserDatabase("\xC6" "1", error)) << "an existing user's file is never replaced";
    EXPECT_TRUE(LoadUserDatabase("\xC6" "1", error)) << error;
    // In Windows-1252 D7 lies in the middle of the accented capitals, so a check by a simple range
    // of letters would let it through.
    EXPECT_FALSE(CreateUserDatabase("\xD7", error)) << "the multiplication sign is no letter";
}

} // namespace
} // namespace kv
