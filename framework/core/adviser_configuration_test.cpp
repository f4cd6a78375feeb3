// Tests of an adviser's own configuration in a shared base folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "framework/core/adviser_configuration.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"
#include "platform/ini_file.h"
#include "testing/environment_overrides.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Creates advisers' configurations in a small office folder and checks what is left on disk. SetUp
// lays out a sealed shared CONFIG.INI and a users' folder; StartAs then opens the configuration as
// a program of one adviser would, and Own gives the paths below that adviser's folder. The steps
// inside a test build on one another: an adviser created early, or a shared file already switched
// to per-user mode, decides which path a later call takes.
class AdviserConfiguration : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
        const std::string b = BaseText();
        // The shared file starts with flerbruger=N and no citrix key, so the first adviser created
        // forces a rewrite of it. The sign-on values, such as sidstmodul=5, are the ones a later
        // check expects to find untouched.
        WriteFile("CONFIG.INI",
                  "[SETUP]\nflerbruger=N\nsidstbruger=DEM\nvislogin=nej\nvismenu=nej\nsidstmodul=5\n"
                  "[MODULER]\nevledger=" +
                      b + "evledger/\n[BRUGER]\nbrugerdir=" + b +
                      "bruger/\n"
                      "[ARBEJD]\narbejddir=" +
                      b + "\n[EJENDOM]\nejendomdir=" + b +
                      "ejendom/\n"
                      "intervaldir=" +
                      b +
                      "interval\n[ODBCConnectStrings]\nmenudb=DRIVER=PostgreSQL "
                      "Unicode;Server=office;Uid=adviser\nOPSDB=DRIVER=SQLite3;Database=" +
                      b + "admin/opsdb.mdb\n");
        // Sealed after the text is complete, because a file whose seal does not match its text is
        // refused before anything else is tried.
        ASSERT_TRUE(WriteIniSeal((root_ / "base" / "CONFIG.INI").string()));
        // brugerdir has to name a folder that exists; otherwise the call is refused.
        fs::create_directories(root_ / "base" / "bruger");
        // Only DEM has settings from before, so DEM takes the copying path and JEN the one
        // without. The temporary stream closes at the end of the statement, which puts the text on
        // disk before a test copies it.
        std::ofstream(root_ / "base" / "bruger" / "brug_DEM.mdb") << "DEM's settings";
    }

    // The configuration a program of the adviser's gets: started with -U<initials>, as the menu
    // starts it and passes it on to its modules.
    TSuiteConfig& StartAs(const std::string& initials) {
        ResetSuiteConfig();
        TSuiteConfig& config = SetUpSuiteConfig(Program("menu", {"-U" + initials}));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(config.CheckInstallation()) << ::testing::PrintToString(errors_);
        return config;
    }

    // Without a file the path ends in a separator and stands for the adviser's folder itself.
    fs::path Own(const std::string& initials, const std::string& file = "") const {
        return root_ / "base" / "bruger" / initials / file;
    }
};

TEST_F(AdviserConfiguration, EachAdviserWorksInFoldersAndWithSignOnSettingsOfTheirOwn) {
    std::string error;
    // The first call switches the shared file to per-user mode and seals it again; the second
    // finds flerbruger=J and citrix=E in place and returns before that write.
    ASSERT_TRUE(CreateAdviserConfiguration(root_ / "base", "DEM", error)) << error;
    // Given in lower case, yet the folder and the sign-on name checked below are JEN, because the
    // initials are upper-cased first.
    ASSERT_TRUE(CreateAdviserConfiguration(root_ / "base", "jen", error)) << error;
    EXPECT_TRUE(IniSealOk((root_ / "base" / "CONFIG.INI").string()));
    for (const char* initials : {"DEM", "JEN"}) {
        SCOPED_TRACE(initials);
        EXPECT_TRUE(IniSealOk(Own(initials, "CONFIG.INI").string()));
        TSuiteConfig& config = StartAs(initials);
        EXPECT_TRUE(config.IsPerUserMode());
        EXPECT_EQ(config.GetLastUser(), initials);
        // Evledger's work copy and interval folder, and the working settings database.
        const std::string own = BaseText() + "bruger/" + initials + "/";
        EXPECT_EQ(config.GetUserArbejdDir(), own);
        const TIniFile ini(Own(initials, "CONFIG.INI"));
        EXPECT_EQ(ini.ReadString("ARBEJD", "arbejddir", ""), own);
        // The interval folder is written without a trailing separator, unlike the work folder
        // above it.
        EXPECT_EQ(ini.ReadString("EJENDOM", "intervaldir", ""), own + "interval");
        EXPECT_TRUE(fs::is_directory(Own(initials, "interval")));
        std::string opsdb;
        ASSERT_TRUE(config.GetODBCConnectString(opsdb, "OPSDB", "admin", ""));
        const std::optional<TSQLiteConnectTarget> target = SQLiteConnectTarget(opsdb);
        // Must hold before target is dereferenced below.
        ASSERT_TRUE(target.has_value()) << opsdb;
        // Compared as a path taken out of the connect string, so the spelling of the string's
        // other parts does not matter.
        EXPECT_EQ(target->File, Own(initials, "admin/opsdb.mdb"));
        // What is shared stays shared.
        EXPECT_EQ(config.GetEjendomDir(), BaseText() + "ejendom/");
        std::string menudb;
        ASSERT_TRUE(config.GetODBCConnectString(menudb, "menudb", "admin", ""));
        // menudb is not among the keys rewritten in the adviser's copy, so the office's server
        // text comes through unchanged.
        EXPECT_EQ(menudb, "DRIVER=PostgreSQL Unicode;Server=office;Uid=adviser");
    }
    EXPECT_TRUE(fs::exists(Own("DEM", "brug_DEM.mdb"))) << "DEM keeps the settings from before";
    EXPECT_TRUE(fs::exists(root_ / "base" / "bruger" / "brug_DEM.mdb")) << "and the old file stays";
    EXPECT_FALSE(fs::exists(Own("JEN", "brug_JEN.mdb"))) << "a new adviser's settings come from the template";

    // JEN's sign-on settings change; DEM's stay as they were.
    ASSERT_TRUE(StartAs("JEN").SetVisLogin(true));
    // Started anew as JEN, so both changes are made through JEN's configuration before DEM's is
    // opened.
    ASSERT_TRUE(StartAs("JEN").SetLastModule(2));
    TSuiteConfig& dem = StartAs("DEM");
    EXPECT_FALSE(dem.GetVisLogin());
    // 5 was copied from the shared file when DEM was created; JEN's 2 must not show up here, nor
    // in the shared file checked next.
    EXPECT_EQ(dem.GetLastModule(), 5);
    EXPECT_EQ(TIniFile(root_ / "base" / "CONFIG.INI").ReadString("SETUP", "sidstmodul", ""), "5");
}

TEST_F(AdviserConfiguration, RefusedWithNothingWritten) {
    // A base's CONFIG.INI that may not be written: refused, nothing left behind.
    const fs::path sharedIni = root_ / "base" / "CONFIG.INI";
    // Kept to prove that the failed call leaves the shared text exactly as it was.
    const std::string original = ReadFile("CONFIG.INI");
    fs::permissions(sharedIni, fs::perms(0444), fs::perm_options::replace);
    std::string error;
    // The shared file is written last, so by the time this fails DEM's folder and file have been
    // made and must be taken away again.
    EXPECT_FALSE(CreateAdviserConfiguration(root_ / "base", "DEM", error));
    EXPECT_NE(error.find(sharedIni.string() + " kan ikke skrives"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Own("DEM")));
    EXPECT_EQ(ReadFile("CONFIG.INI"), original);
    fs::permissions(sharedIni, fs::perms(0644), fs::perm_options::replace);
    // Needed by the rest of the test: it leaves DEM with a configuration and the shared file in
    // per-user mode.
    ASSERT_TRUE(CreateAdviserConfiguration(root_ / "base", "DEM", error)) << error;
    // Once it asks for per-user configurations, the next adviser needs no write to it.
    fs::permissions(sharedIni, fs::perms(0444), fs::perm_options::replace);
    // KB's file is copied from a read-only one and still has to take KB's own settings, which is
    // why write permission is added to the copy.
    EXPECT_TRUE(CreateAdviserConfiguration(root_ / "base", "KB", error)) << error;
    fs::permissions(sharedIni, fs::perms(0644), fs::perm_options::replace);
    const std::string demBefore = ReadFile("bruger/DEM/CONFIG.INI");
    // DEM has valid initials and is stopped by the existing file. The others fail the check of the
    // initials, before any path is built from them: ABCD is one letter too long, and an empty text
    // would make the users' folder itself the adviser's.
    const struct {
        const char* initials;
        const char* says;
    } cases[] = {{"DEM", "har allerede sin egen opsætning"},
                 {"ABCD", "kan ikke bruges"},
                 {"..", "kan ikke bruges"},
                 {"A/B", "kan ikke bruges"},
                 {"", "kan ikke bruges"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initials);
        EXPECT_FALSE(CreateAdviserConfiguration(root_ / "base", c.initials, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The refusal for DEM comes back before the clean-up is reached, which would otherwise delete
    // the configuration DEM already has.
    EXPECT_EQ(ReadFile("bruger/DEM/CONFIG.INI"), demBefore);

    // A CONFIG.INI changed by hand after its seal is not sealed anew over that change.
    TIniFile(root_ / "base" / "CONFIG.INI").WriteString("SETUP", "loglevel", "3");
    // Read after the change by hand, so the comparison below shows that this change is neither
    // undone nor added to.
    const std::string shared = ReadFile("CONFIG.INI");
    EXPECT_FALSE(CreateAdviserConfiguration(root_ / "base", "JEN", error));
    EXPECT_NE(error.find("segl"), std::string::npos) << error;
    EXPECT_EQ(ReadFile("CONFIG.INI"), shared);
    EXPECT_FALSE(fs::exists(Own("JEN")));

    // A seal that cannot be checked for want of a temporary folder is refused with why.
    ASSERT_TRUE(WriteIniSeal((root_ / "base" / "CONFIG.INI").string()));
    {
        // Lives only inside this block, so the changed environment does not outlast the call under
        // test.
        kvtest::EnvironmentOverrides environment;
        // Names a folder that was not created. The seal check then raises an error, which the call
        // turns into false and a reason.
        environment.Set("TMPDIR", (root_ / "missing").string());
        EXPECT_FALSE(CreateAdviserConfiguration(root_ / "base", "JEN", error));
    }
    EXPECT_NE(error.find("den midlertidige mappe"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Own("JEN")));
}

} // namespace
} // namespace kv
