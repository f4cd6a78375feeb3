// Tests of the SETUP options of CONFIG.INI and of the setters that re-seal it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/missing_values.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {
namespace {

// Runs TSuiteConfig against real CONFIG.INI files in a temporary base folder. SetUp makes the
// folders and points the registry at the base, after which a test writes its file, builds a
// configuration with Program and calls getters or setters. SetupValue reads the file afresh, so a
// value kept in the configuration object cannot hide what was really written. As the option
// getters keep what they have read, a test that needs other contents for them builds a new object.
class SuiteSettingsTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        // The inherited SetUp comes first: it sets the registry folder in the environment, and
        // PointRegistryAtBase writes there.
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
    }

    std::string SetupValue(const std::string& relative, const std::string& key) const {
        // The default "(absent)" tells a missing key from one with an empty value.
        return TIniFile(root_ / "base" / relative).ReadString("SETUP", key, "(absent)");
    }
};

TEST_F(SuiteSettingsTest, VisLoginAndVisMenuAreFalseOnlyForNej) {
    // "NEJ" and "Nej" count as true because the comparison is exact; the case with no lines stands
    // for missing keys.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"vislogin=ja\nvismenu=ja\n", true},    {"vislogin=NEJ\nvismenu=Nej\n", true},
        {"vislogin=\nvismenu=\n", true},        {"", true},
        {"vislogin=nej\nvismenu=nej\n", false},
    };
    for (const auto& [lines, expected] : cases) {
        WriteFile("CONFIG.INI", "[SETUP]\n" + lines);
        // A new object for each case, since the first answer of each getter is kept.
        TSuiteConfig config(Program("menu"));
        EXPECT_EQ(config.GetVisLogin(), expected) << lines;
        EXPECT_EQ(config.GetVisMenu(), expected) << lines;
    }
}

TEST_F(SuiteSettingsTest, LettersAndNumbersWithTheirDefaults) {
    WriteFile("CONFIG.INI",
              "[SETUP]\nflerbruger=ja\nnodeway=\nfaellesdatabase=X\nloglevel=2\nbackupinterval=60000\n");
    TSuiteConfig config(Program("menu"));
    EXPECT_EQ(config.GetFlerbruger(), 'j');
    EXPECT_TRUE(config.IsFlerbruger());
    // An empty "nodeway=" must look the same as superbruger, which is not in the file at all: both
    // give '-'.
    EXPECT_EQ(config.GetNodewayFlag(), '-');
    EXPECT_FALSE(config.IsNodeway());
    EXPECT_EQ(config.GetFaellesDatabase(), 'X');
    EXPECT_EQ(config.GetSuperbruger(), '-');
    EXPECT_EQ(config.GetLogLevel(), 2);
    EXPECT_EQ(config.GetBackupInterval(), 60000);
    // Without the key the answer is MissingInt, which the second file below sets apart from a
    // stored -1.
    EXPECT_EQ(config.GetLastModule(), MissingInt);
    EXPECT_EQ(config.GetLastUser(), "");

    WriteFile("CONFIG.INI", "[SETUP]\nnodeway=J\nsidstmodul=-1\nsidstbruger=KB\n");
    TSuiteConfig other(Program("menu"));
    EXPECT_EQ(other.GetFlerbruger(), '-');
    EXPECT_TRUE(other.IsNodeway());
    EXPECT_EQ(other.GetLogLevel(), 0);
    EXPECT_EQ(other.GetBackupInterval(), 180000);
    EXPECT_EQ(other.GetLastModule(), -1);
    EXPECT_EQ(other.GetLastUser(), "KB");
}

TEST_F(SuiteSettingsTest, SettersWriteTheKeyAndKeepTheFileSealed) {
    WriteFile("CONFIG.INI", "[SETUP]\nsidstbruger=KB\nsidstmodul=3\nvislogin=ja\n");
    TSuiteConfig config(Program("menu"));
    const std::string ini = config.GetConfigIniName();
    // These three reads fill the kept values, so the checks after each setter show whether it
    // changes the kept value or only the file.
    ASSERT_EQ(config.GetLastUser(), "KB");
    ASSERT_EQ(config.GetLastModule(), 3);
    ASSERT_TRUE(config.GetVisLogin());

    EXPECT_TRUE(config.SetLastUser("ÅSE"));
    EXPECT_TRUE(IniSealOk(ini));
    EXPECT_EQ(SetupValue("CONFIG.INI", "sidstbruger"), "ÅSE");
    // The file now holds "ÅSE", but the getter still answers the "KB" read above, because
    // SetLastUser writes only the file.
    EXPECT_EQ(config.GetLastUser(), "KB");

    EXPECT_TRUE(config.SetLastModule(5));
    EXPECT_TRUE(IniSealOk(ini));
    EXPECT_EQ(SetupValue("CONFIG.INI", "sidstmodul"), "5");
    // The same for the module: 5 in the file, 3 from the getter.
    EXPECT_EQ(config.GetLastModule(), 3);

    EXPECT_TRUE(config.SetVisLogin(false));
    EXPECT_TRUE(IniSealOk(ini));
    EXPECT_EQ(SetupValue("CONFIG.INI", "vislogin"), "nej");
    // The kept value was true and is now false, so SetVisLogin replaced it without a new read.
    EXPECT_FALSE(config.GetVisLogin());

    EXPECT_TRUE(config.SetVisMenu(false));
    EXPECT_TRUE(IniSealOk(ini));
    EXPECT_EQ(SetupValue("CONFIG.INI", "vismenu"), "nej");
    EXPECT_FALSE(config.GetVisMenu());
    // Back to true, so that both words, "nej" and "ja", are seen in the file and in the getter.
    EXPECT_TRUE(config.SetVisMenu(true));
    EXPECT_EQ(SetupValue("CONFIG.INI", "vismenu"), "ja");
    EXPECT_TRUE(config.GetVisMenu());
    EXPECT_TRUE(IniSealOk(ini));
}

TEST_F(SuiteSettingsTest, SettersThatCannotWriteAnswerFalseWithTheReason) {
    const std::string content = "[SETUP]\nsidstmodul=3\n";
    const std::string ini = BaseText() + "CONFIG.INI";
    // Each case names a fault, the step that brings it about once the configuration is in use, and
    // the whole message expected, path included.
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::string reason;
    } cases[] = {
        {"read-only CONFIG.INI",
         [&] {
             // Leaves only read rights, so the write fails and the message must give the write
             // protection as its reason.
             std::filesystem::permissions(root_ / "base" / "CONFIG.INI",
                                          std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read);
         },
         "Indstillingen kan ikke gemmes i " + ini + ": filen er skrivebeskyttet"},
        {"folder gone", [&] { std::filesystem::remove_all(root_ / "base"); },
         "Indstillingen kan ikke gemmes i " + ini + ": filen eller mappen findes ikke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a read-only file behind, so each case starts from a newly made
        // base folder.
        std::filesystem::remove_all(root_ / "base");
        std::filesystem::create_directories(root_ / "base");
        WriteFile("CONFIG.INI", content);
        TSuiteConfig config(Program("menu"));
        ASSERT_TRUE(config.SetLastUser("KB")); // before the fault: written and sealed
        // A setter that succeeds leaves the message empty.
        EXPECT_EQ(config.SetupWriteError(), "");
        // Taken after the successful write, so it holds both the new user and the seal.
        const std::string before = ReadFile("CONFIG.INI");
        c.breakIt();
        const std::vector<std::function<bool()>> setters = {
            [&] { return config.SetLastModule(5); }, [&] { return config.SetLastUser("XY"); },
            [&] { return config.SetVisLogin(false); }, [&] { return config.SetVisMenu(false); }};
        for (const auto& set : setters) {
            // Each setter must report the fault itself; the message is checked after each one, not
            // just after the last.
            EXPECT_FALSE(set());
            EXPECT_EQ(config.SetupWriteError(), c.reason);
        }
        // Only the read-only case still has a file here. It must be byte for byte the same, so a
        // failed setter has neither written the key nor touched the seal.
        if (std::filesystem::exists(root_ / "base" / "CONFIG.INI")) {
            EXPECT_EQ(ReadFile("CONFIG.INI"), before);
        }
    }
}

TEST_F(SuiteSettingsTest, SettersWriteTheUsersOwnFileInPerUserMode) {
    // The base file names the folder of the user files in brugerdir, and the argument "-ukb" in
    // lower case must lead to the file below bruger/KB.
    WriteFile("CONFIG.INI",
              "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() + "bruger\n");
    WriteFile("bruger/KB/CONFIG.INI", "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n");
    TSuiteConfig config(Program("menu", {"-ukb"}));
    ASSERT_TRUE(config.CheckInstallation());
    EXPECT_TRUE(config.SetVisLogin(false));
    EXPECT_EQ(SetupValue("bruger/KB/CONFIG.INI", "vislogin"), "nej");
    // The shared file must not get the key.
    EXPECT_EQ(SetupValue("CONFIG.INI", "vislogin"), "(absent)");
    EXPECT_TRUE(IniSealOk(config.GetConfigIniName()));
    // WriteFile adds no seal, so a base file that is still unsealed shows that the setter sealed
    // only the user's own file.
    EXPECT_FALSE(IniSealOk(BaseText() + "CONFIG.INI"));
}

TEST_F(SuiteSettingsTest, LastLanguageOfTheConfigurationFolder) {
    TSuiteConfig missing(Program("menu"));
    EXPECT_FALSE(missing.LanguageIniExists());
    // With no file at all, both numbers are 0; compare the empty section at the end of the test,
    // where the sublanguage is 1.
    EXPECT_EQ(missing.GetLastLanguage(true).language, 0);
    EXPECT_EQ(missing.GetLastLanguage(true).subLanguage, 0);

    WriteFile("CONFIG.INI", "[SPROG]\nLast_ShowLanguage=9\nLast_ShowSubLanguage=0\nLast_FunctionLanguage=6\n"
                            "Last_FunctionSubLanguage=2\n");
    TSuiteConfig config(Program("menu"));
    EXPECT_EQ(config.LanguageIniName(), BaseText() + "CONFIG.INI");
    ASSERT_TRUE(config.LanguageIniExists());
    const LanguageChoice show = config.GetLastLanguage(true);
    EXPECT_EQ(show.language, 9);
    // The file says 0 for this sublanguage, and the expected answer is 1; the function language
    // keeps its stored 2.
    EXPECT_EQ(show.subLanguage, 1);
    const LanguageChoice function = config.GetLastLanguage(false);
    EXPECT_EQ(function.language, 6);
    EXPECT_EQ(function.subLanguage, 2);

    // The same object is asked again after the file has changed, so GetLastLanguage must not
    // answer the 9 it gave before.
    WriteFile("CONFIG.INI", "[SPROG]\n");
    const LanguageChoice none = config.GetLastLanguage(true);
    EXPECT_EQ(none.language, 0);
    EXPECT_EQ(none.subLanguage, 1);
}

} // namespace
} // namespace kv
