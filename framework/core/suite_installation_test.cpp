// Tests of the per-user name and the installation check.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"

namespace kv {
namespace {

// Checks who the per-user name is taken from, which names are usable as a folder, and what
// CheckInstallation accepts, refuses and reports. The tests write a shared CONFIG.INI and perhaps
// a user's own below the fixture's base folder, build a TSuiteConfig from a made-up program
// description, and compare its answers and the error messages collected in errors_.
// CheckInstallation has to run before the per-user questions, since it alone moves the object to
// the user's file. A configuration object remembers what it has read, so a changed file is tested
// with a new object.
class SuiteInstallationTest : public test::SuiteFolderTest {
protected:
    // The registry names the base folder for the whole class, so GetBaseDir finds the test's files
    // and not the default folder.
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
    }

    // Joined with the platform's separator, never a backslash.
    std::string UserIni(const std::string& name) const { return BaseText() + "bruger/" + name + "/CONFIG.INI"; }
};

TEST_F(SuiteInstallationTest, PerUserNameFromTheCommandLineOrTheLoginName) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> userName;
        bool has;
        std::string name;
    };
    // A name from the command line is put in capitals (-uabc gives ABC), while a login name keeps
    // its case. An empty switch is passed over and the search goes on, so "-U" followed by "-ukb"
    // gives KB. The login name counts up to nine characters: nine_char is taken, ten_chars_ leaves
    // the program without a name.
    const std::vector<Case> cases = {
        {{"-uabc"}, "jens", true, "ABC"},     {{"/menu", "/Uxy"}, std::nullopt, true, "XY"},
        {{"-U"}, "jens", true, "jens"}, // "-U" alone is no name
        {{"-U", "-ukb"}, "jens", true, "KB"}, {{"-uæø"}, std::nullopt, true, "ÆØ"},
        {{"-x", "u"}, "Jens", true, "Jens"},  {{}, "nine_char", true, "nine_char"},
        {{}, "ten_chars_", false, ""},        {{}, "", false, ""},
        {{}, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        // back() on an empty vector is undefined, so the cases without arguments get a label of
        // their own.
        SCOPED_TRACE(c.arguments.empty() ? "(no arguments)" : c.arguments.back());
        const TSuiteConfig config(Program("mark", c.arguments, c.userName));
        EXPECT_EQ(config.HasPerUserName(), c.has);
        EXPECT_EQ(config.GetPerUserName(), c.name);
    }
}

TEST_F(SuiteInstallationTest, TheProcessLoginNameIsUsernameElseUser) {
    SetEnv("USERNAME", "win");
    SetEnv("USER", "linux");
    // Both variables are set here, so this shows the order of preference and not just that
    // USERNAME is read.
    EXPECT_EQ(SuiteProgram::FromProcess().userName, "win");
    ::unsetenv("USERNAME");
    const SuiteProgram program = SuiteProgram::FromProcess(true);
    EXPECT_EQ(program.userName, "linux");
    EXPECT_TRUE(program.insideLibrary);
    // This is the name of the test executable itself; renaming the build target means changing it
    // here too.
    EXPECT_EQ(program.fileName, "kv_framework_core_tests");
    EXPECT_FALSE(program.IsMenuProgram());
}

TEST_F(SuiteInstallationTest, AValidPerUserNameIsOneToThreeCharactersOfOneFolderName) {
    // The length is counted in Windows-1252 characters, so "æøå" passes with three although it is
    // six bytes in UTF-8. The names ".." and "." are short enough and hold no separator; it is the
    // PathInside check that refuses them.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"ABC", true}, {"a", true},  {"æøå", true},  {"ABCD", false}, {"", false},  {std::nullopt, false},
        {"..", false}, {".", false}, {"a/b", false}, {"a\\", false},  {"/", false},
    };
    for (const auto& [name, valid] : cases) {
        // The name is handed over as the login name, without arguments, so it reaches the check
        // exactly as written in the table.
        const TSuiteConfig config(Program("mark", {}, name));
        EXPECT_EQ(config.IsPerUserNameValid(), valid) << name.value_or("(none)");
    }
}

TEST_F(SuiteInstallationTest, CheckInstallation) {
    // brugerdir is written without a final separator; GetBrugerDir adds it, which makes the user's
    // file the one UserIni names.
    const std::string perUser =
        "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() + "bruger\n";
    struct Case {
        const char* what;
        // Without a value the file is not written at all, which is a different case from a file
        // that lacks the entries.
        std::optional<std::string> shared;
        std::optional<std::string> own; // bruger/<name>/CONFIG.INI
        std::string name;
        // Inside a library the results are the same but no message is expected: compare the two
        // cases without CONFIG.INI, both false, one with an error and one with none.
        bool insideLibrary;
        bool result;
        bool perUserMode;
        std::vector<std::string> errors;
    };
    const std::string userError = "User must be specified (1 to 3 char.) !";
    // clang-format off
    const std::vector<Case> cases = {
        // what, shared CONFIG.INI, user's CONFIG.INI, per-user name, inside a library,
        // result, per-user mode, errors shown
        {"no CONFIG.INI", std::nullopt, std::nullopt, "ABC", false,
            false, false, {BaseText() + "CONFIG.INI does not exist!"}},
        {"no CONFIG.INI in a library", std::nullopt, std::nullopt, "ABC", true,
            false, false, {}},
        {"shared installation", "[SETUP]\nflerbruger=N\n[CITRIX]\ncitrix=E\n", std::nullopt, "ABC", false,
            true, false, {}},
        {"empty flerbruger", "[SETUP]\nflerbruger=\n[CITRIX]\ncitrix=E\n", std::nullopt, "ABC", false,
            true, false, {}},
        {"multi-user without citrix", "[SETUP]\nflerbruger=J\n", std::nullopt, "ABC", false,
            true, false, {}},
        {"per-user", perUser, "[SETUP]\nflerbruger=j\n[CITRIX]\ncitrix=e\n", "ABC", false,
            true, true, {}},
        {"per-user name too long", perUser, "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n", "ABCD", false,
            true, false, {userError}},
        {"per-user name too long in a library", perUser, std::nullopt, "ABCD", true,
            true, false, {}},
        {"per-user name climbing out", perUser, std::nullopt, "..", false,
            true, false, {userError}},
        {"no per-user name", perUser, std::nullopt, "", false,
            true, false, {userError}},
        {"no own CONFIG.INI", perUser, std::nullopt, "ABC", false,
            false, false, {UserIni("ABC") + " does not exist!"}},
        {"own CONFIG.INI not multi-user", perUser, "[SETUP]\nflerbruger=N\n[CITRIX]\ncitrix=E\n", "ABC", false,
            false, false, {"\"flerbruger=J\" not specified in " + UserIni("ABC")}},
        {"own CONFIG.INI without citrix", perUser, "[SETUP]\nflerbruger=J\n", "ABC", false,
            false, false, {"\"citrix=E\" not specified in " + UserIni("ABC")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty base folder; otherwise a CONFIG.INI left by the case before would
        // be found where this one wants none.
        std::filesystem::remove_all(root_ / "base");
        std::filesystem::create_directories(root_ / "base");
        errors_.clear();
        if (c.shared) {
            WriteFile("CONFIG.INI", *c.shared);
        }
        if (c.own) {
            // For the name ABCD this writes a complete user file that would pass, so the refusal
            // in that case comes from the name and not from a missing file.
            WriteFile("bruger/" + c.name + "/CONFIG.INI", *c.own);
        }
        TSuiteConfig config(Program("mark", {}, c.name, c.insideLibrary));
        // Must come before the two questions below: per-user mode needs the file name that a
        // successful check sets as its last step.
        EXPECT_EQ(config.CheckInstallation(), c.result);
        EXPECT_EQ(config.IsPerUserMode(), c.perUserMode);
        EXPECT_EQ(errors_, c.errors);
        // A check that fails halfway, for example on a user file without citrix=E, leaves the
        // shared CONFIG.INI in force.
        EXPECT_EQ(config.GetConfigIniName(), c.perUserMode ? UserIni(c.name) : BaseText() + "CONFIG.INI");
    }
}

// Mode 000 is looked at as such: root, who could still open the file, gets the same answer.
TEST_F(SuiteInstallationTest, AnUnreadableConfigIniFailsTheCheck) {
    const std::string perUser =
        "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() + "bruger\n";
    // Both files are complete and would pass, so the missing read permission is the one reason for
    // the check to fail.
    const std::string own = "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n";
    const struct {
        const char* what;
        const char* unreadable; // the file of the two made unreadable
        bool insideLibrary;
        std::vector<std::string> errors;
    } cases[] = {
        {"shared CONFIG.INI",
         "CONFIG.INI",
         false,
         {"Opsætningsfilen " + BaseText() +
          "CONFIG.INI kan ikke læses: adgang nægtet. Programmet kan ikke starte."}},
        {"shared CONFIG.INI in a library", "CONFIG.INI", true, {}},
        {"the user's CONFIG.INI",
         "bruger/ABC/CONFIG.INI",
         false,
         {"Opsætningsfilen " + UserIni("ABC") +
          " kan ikke læses: adgang nægtet. Programmet kan ikke starte."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root_ / "base");
        std::filesystem::create_directories(root_ / "base");
        errors_.clear();
        WriteFile("CONFIG.INI", perUser);
        WriteFile("bruger/ABC/CONFIG.INI", own);
        // With the shared file unreadable the check stops before it looks for the user's file;
        // with the user's file unreadable it has already read the shared one, and must still not
        // enter per-user mode.
        std::filesystem::permissions(root_ / "base" / c.unreadable, std::filesystem::perms::none);
        TSuiteConfig config(Program("mark", {}, "ABC", c.insideLibrary));
        EXPECT_FALSE(config.CheckInstallation());
        EXPECT_FALSE(config.IsPerUserMode());
        EXPECT_EQ(errors_, c.errors);
        // The expectations above do not end the test when they fail, so the permissions are given
        // back in that case as well.
        std::filesystem::permissions(root_ / "base" / c.unreadable, std::filesystem::perms::owner_all);
    }
}

TEST_F(SuiteInstallationTest, PerUserModeMovesTheConfigurationToTheUsersFolder) {
    // The two files disagree on brugerdir and normerdir, so each answer below shows which file it
    // was read from.
    WriteFile("CONFIG.INI",
              "[SETUP]\nflerbruger=J\nsidstbruger=XY\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() +
                  "bruger\n[NORMER]\nnormerdir=C:\\shared\n");
    // The folder is written as kb while the name becomes KB, so the check also has to find the
    // file regardless of case.
    WriteFile("bruger/kb/CONFIG.INI",
              "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=C:\\own\n"
              "[NORMER]\nnormerdir=C:\\own\n[ARBEJD]\narbejddir=C:\\arbejd\n");
    TSuiteConfig config(Program("menu", {"/ukb"}));
    // Nothing below means anything unless the user's file was taken into use, so a failure ends
    // the test here.
    ASSERT_TRUE(config.CheckInstallation());
    const std::string own = BaseText() + "bruger/KB/";
    EXPECT_EQ(config.GetConfigDir(), own);
    // brugerdir stays the shared file's; everything else now comes from the user's file.
    EXPECT_EQ(config.GetBrugerDir(), BaseText() + "bruger/");
    // CheckInstallation asked for brugerdir while the shared file was in force and the object kept
    // the answer; normerdir is first asked for here, after the change of file.
    EXPECT_EQ(config.GetNormerDir(), "C:\\own/");
    EXPECT_EQ(config.GetUserBrugerDir(), own);
    EXPECT_EQ(config.GetUserArbejdDir(), own);
    // Unlike GetUserArbejdDir, this gives the folder named in the file even in per-user mode.
    EXPECT_EQ(config.GetArbejdDir(), "C:\\arbejd/");
    // The shared file says XY and the user's file has no sidstbruger, so KB can come from neither.
    EXPECT_EQ(config.GetLastUser(), "KB");
    EXPECT_EQ(config.StartFileName("mark"), own + "mark.STR");
}

TEST_F(SuiteInstallationTest, TheCitrixLetterCountsOnlyInAMultiUserInstallation) {
    WriteFile("CONFIG.INI", "[SETUP]\nflerbruger=N\n[CITRIX]\ncitrix=E\n");
    TSuiteConfig shared(Program());
    EXPECT_EQ(shared.GetCitrixLetter(), '-');
    WriteFile("CONFIG.INI", "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=e\n");
    // A new object is needed, since the first one may keep the letters it has read.
    TSuiteConfig multi(Program());
    // The letter comes back in the case the file has it; it is the comparisons that accept both e
    // and E.
    EXPECT_EQ(multi.GetCitrixLetter(), 'e');
    // No per-user mode without the installation check.
    EXPECT_FALSE(multi.IsPerUserMode());
}

TEST_F(SuiteInstallationTest, StartedFromMenuOnlyByTheExactArgument) {
    // The position among the arguments does not matter, but case and the slash do, as the next two
    // lines show.
    EXPECT_TRUE(TSuiteConfig(Program("mark", {"-C", "/menu"})).StartedFromMenu());
    EXPECT_FALSE(TSuiteConfig(Program("mark", {"/MENU"})).StartedFromMenu());
    EXPECT_FALSE(TSuiteConfig(Program("mark", {"menu"})).StartedFromMenu());
}

} // namespace
} // namespace kv
