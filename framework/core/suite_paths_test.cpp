// Tests of the suite's folders: base directory, CONFIG.INI folders, module folders and start files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"
#include "platform/registry.h"
#include "platform/win_path.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Checks how TSuiteConfig finds its folders and files, and what it remembers between calls. Unlike
// a fixture with a fixed base folder, this one leaves the registry alone, because the first tests
// need to choose or omit the BaseDirectory value; the others call PointRegistryAtBase, write a
// CONFIG.INI and then build the object. Several tests rewrite a file while the object lives, which
// shows what is kept and what is read again. The last tests cover the process-wide functions and
// two text helpers that need no folders.
class SuitePathsTest : public test::SuiteFolderTest {};

TEST_F(SuitePathsTest, BaseDirectoryComesFromTheRegistryRootsTheProgramMayRead) {
    // This folder is not created, so a registry value naming it is well formed but leads nowhere.
    const std::string missing = (root_ / "gone").string() + "/";
    struct Case {
        const char* what;
        const char* program;
        std::optional<std::string> currentUser;
        std::optional<std::string> localMachine;
        // The expected folders have their final separator, including the case where the registry
        // value lacks it.
        std::string expected;
        std::vector<std::string> warningRoots;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"module reads HKEY_CURRENT_USER", "mark", BaseText(), std::nullopt, BaseText(), {}},
        {"module never reads HKEY_LOCAL_MACHINE", "mark", std::nullopt, BaseText(), "C:/KorvaneW/", {}},
        {"menu falls back to HKEY_LOCAL_MACHINE", "menu", std::nullopt, BaseText(), BaseText(), {}},
        {"the menu's name in any case", "MENU", std::nullopt, BaseText(), BaseText(), {}},
        {"menu warns of a missing HKEY_CURRENT_USER folder",
            "menu", missing, BaseText(), BaseText(), {"HKEY_CURRENT_USER"}},
        {"menu warns of a missing HKEY_LOCAL_MACHINE folder and takes the default",
            "menu", std::nullopt, missing, "C:/KorvaneW/", {"HKEY_LOCAL_MACHINE"}},
        {"no value: the default", "menu", std::nullopt, std::nullopt, "C:/KorvaneW/", {}},
        {"a value without its separator",
            "mark", (root_ / "base").string(), std::nullopt, (root_ / "base").string() + "/", {}},
    };
    // clang-format on
    fs::create_directories(root_ / "home" / "KorvaneW");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test registry is kept in files below root_; removing them stops a value from the
        // case before being read in this one.
        fs::remove_all(root_ / "registry");
        warnings_.clear();
        if (c.currentUser) {
            TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                .WriteString("BaseDirectory", *c.currentUser);
        }
        if (c.localMachine) {
            TRegistry(RegistryRoot::LocalMachine, SuiteRegistryKey)
                .WriteString("BaseDirectory", *c.localMachine);
        }
        // A new object for each case, since the base folder is remembered after the first call.
        TSuiteConfig config(Program(c.program));
        EXPECT_EQ(config.GetBaseDir(), c.expected);
        // The loop below uses the same index in both lists, so a difference in length has to end
        // the test before it reads past the end of the shorter one.
        ASSERT_EQ(warnings_.size(), c.warningRoots.size());
        for (std::size_t i = 0; i < warnings_.size(); ++i) {
            // Title and text are joined by " | " in the collected warning, and the "¤0 " that
            // starts both texts in the source is gone after translation.
            EXPECT_EQ(warnings_[i],
                      "Fejl i Korvane | Det lykkedes ikke at aflæse placering af konfigurationsfilerne i " +
                          c.warningRoots[i]);
        }
    }
}

TEST_F(SuitePathsTest, TheDefaultBaseDirectoryIsKorvaneWInTheHomeFolder) {
    fs::create_directories(root_ / "home" / "KorvaneW");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the configuration reads it.
    std::ofstream(root_ / "home" / "KorvaneW" / "CONFIG.INI")
        << "[EJENDOM]\r\nejendomdir=C:\\KorvaneW\\ejendom\r\n";
    TSuiteConfig config(Program());
    EXPECT_EQ(config.GetBaseDir(), "C:/KorvaneW/");
    EXPECT_EQ(config.GetBaseDrive(), "C:");
    // The added separator is a slash even behind a path written with backslashes; the mixture is
    // expected and must not be "corrected" in the comparison.
    EXPECT_EQ(config.GetEjendomDir(), "C:\\KorvaneW\\ejendom/");
    // C: stands for the home folder, here root_/home, so the default path leads to the file
    // written above.
    EXPECT_EQ(ResolvePath(config.GetConfigIniName()), root_ / "home" / "KorvaneW" / "CONFIG.INI");
}

TEST_F(SuitePathsTest, AMissingBaseDirectoryIsFatalOnceAndStaysRemembered) {
    // Neither a registry value nor KorvaneW in the home folder is set up, so the default is chosen
    // and then found missing.
    TSuiteConfig config(Program());
    try {
        config.GetBaseDir();
        // Reached only when nothing was thrown; without it the test would pass over a missing
        // error in silence.
        FAIL() << "no error for a missing base directory";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Unable to find KV3.0 directory: C:/KorvaneW/");
    }
    // The folder is stored before its existence is tested, so the second call answers from the
    // object and does not throw.
    EXPECT_EQ(config.GetBaseDir(), "C:/KorvaneW/");
}

TEST_F(SuitePathsTest, FoldersOfConfigIniEndWithASeparatorUnlessEmpty) {
    PointRegistryAtBase();
    // The three folders end in nothing, a backslash and a slash. Just the first gets a separator
    // added; the other two must not end up with a double one.
    WriteFile("CONFIG.INI",
              "[BRUGER]\nbrugerdir=C:\\KorvaneW\\bruger\n"
              "[EJENDOM]\nejendomdir=C:\\KorvaneW\\ejendom\\\n"
              "[NORMER]\nnormerdir=C:\\KorvaneW\\normer/\n"
              "[SIKKERHEDSKOPIERING]\nadmin=C:\\KorvaneW\\admin\nnormer=C:\\KorvaneW\\normer\n");
    TSuiteConfig config(Program());
    EXPECT_EQ(config.GetBaseDrive(), "C:"); // a folder without drive: the home folder's drive
    EXPECT_EQ(config.GetConfigDir(), BaseText());
    EXPECT_EQ(config.GetConfigIniName(), BaseText() + "CONFIG.INI");
    EXPECT_EQ(config.GetBrugerDir(), "C:\\KorvaneW\\bruger/");
    EXPECT_EQ(config.GetEjendomDir(), "C:\\KorvaneW\\ejendom\\");
    EXPECT_EQ(config.GetNormerDir(), "C:\\KorvaneW\\normer/");
    // A missing entry stays empty. If it became "/", file names appended to it would point to the
    // root folder.
    EXPECT_EQ(config.GetArbejdDir(), "");
    EXPECT_EQ(config.GetUserBrugerDir(), "C:\\KorvaneW\\bruger/");
    EXPECT_EQ(config.GetUserArbejdDir(), "");
    // The places follow BackupFolderNames, where admin is first and normer fifth; the three names
    // between them are not in the file.
    const std::vector<std::string> backup = {"C:\\KorvaneW\\admin/", "", "", "", "C:\\KorvaneW\\normer/"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(config.GetBackupFolder(i), backup[static_cast<std::size_t>(i)]) << BackupFolderNames[i];
    }
    // One past the last folder and one before the first: both give an empty text and no access
    // outside the list.
    EXPECT_EQ(config.GetBackupFolder(5), "");
    EXPECT_EQ(config.GetBackupFolder(-1), "");
}

TEST_F(SuitePathsTest, FoldersAreReadOnceButEmptyOnesAreReadAgain) {
    PointRegistryAtBase();
    WriteFile("CONFIG.INI", "[BRUGER]\nbrugerdir=C:\\old\n[SIKKERHEDSKOPIERING]\nadmin=C:\\old\n");
    TSuiteConfig config(Program());
    EXPECT_EQ(config.GetBrugerDir(), "C:\\old/");
    // Asked for while the entry is missing, so that the second question below shows that an empty
    // answer was not kept.
    EXPECT_EQ(config.GetArbejdDir(), "");
    EXPECT_EQ(config.GetBackupFolder(0), "C:\\old/");
    // Changes the file behind the object's back: brugerdir and admin get new values, and arbejddir
    // appears for the first time.
    WriteFile("CONFIG.INI", "[BRUGER]\nbrugerdir=C:\\new\n[ARBEJD]\narbejddir=C:\\arbejd\n"
                            "[SIKKERHEDSKOPIERING]\nadmin=C:\\new\n");
    EXPECT_EQ(config.GetBrugerDir(), "C:\\old/");
    EXPECT_EQ(config.GetArbejdDir(), "C:\\arbejd/");
    // The backup folders were all read by the first call and stay as they were.
    EXPECT_EQ(config.GetBackupFolder(0), "C:\\old/");
}

TEST_F(SuitePathsTest, OnlyTheLastModuleFolderAskedForIsKept) {
    PointRegistryAtBase();
    WriteFile("CONFIG.INI", "[MODULER]\nmark=C:\\mark1\nkvaeg=C:\\kvaeg1\n");
    TSuiteConfig config(Program());
    EXPECT_EQ(config.GetModuleDir("mark"), "C:\\mark1/");
    WriteFile("CONFIG.INI", "[MODULER]\nmark=C:\\mark2\nkvaeg=C:\\kvaeg2\n");
    // The same key again is answered from the cache, another key reads the file.
    EXPECT_EQ(config.GetModuleDir("mark"), "C:\\mark1/");
    // This answer takes the place of the one for mark, which is why mark is read anew on the next
    // line and gives C:\mark2/.
    EXPECT_EQ(config.GetModuleDir("kvaeg"), "C:\\kvaeg2/");
    EXPECT_EQ(config.GetModuleDir("mark"), "C:\\mark2/");
    EXPECT_EQ(config.GetModuleDir("svin"), "");
}

TEST_F(SuitePathsTest, RegistrationFilesOfModuleNumbers) {
    PointRegistryAtBase();
    // BaseFolder already ends with a separator, so the expected names below are the folder
    // followed directly by the file name.
    WriteFile("CONFIG.INI", "[MODULER]\nmenu=" + BaseFolder("menu") + "\nmark=" + BaseFolder("mark") +
                                "\nbidragsb=" + BaseFolder("bidragsb") + "\n");
    // Only mark gets a registration file; the names of the others are still worked out, since
    // ModuleRegFileName does not look for the file.
    WriteFile("mark/mark.RG", "[RESSOURCER]\nMinimum_WindowsRes=45\n");
    TSuiteConfig config(Program());
    // The numbers -2 and 11 are the ends of the valid range and -3 and 12 lie just outside it; 4
    // is valid but without a folder.
    const std::vector<std::pair<int, std::string>> cases = {
        {-3, ""},
        {-2, BaseFolder("menu") + "menu.RG"},
        {3, BaseFolder("mark") + "mark.RG"},
        {4, ""}, // svin has no MODULER entry
        {11, BaseFolder("bidragsb") + "bidragsb.RG"},
        {12, ""},
    };
    for (const auto& [number, name] : cases) {
        EXPECT_EQ(config.ModuleRegFileName(number), name) << number;
    }
    EXPECT_EQ(config.ModuleMinimumWindowsRes(3), 45);
    EXPECT_EQ(config.ModuleMinimumWindowsRes(-2), 30); // no such file
    // Here the number itself is invalid, so no file name is made and the default is returned at
    // once.
    EXPECT_EQ(config.ModuleMinimumWindowsRes(12), 30);
}

TEST_F(SuitePathsTest, PropertyFoldersStayInsideTheProperties) {
    PointRegistryAtBase();
    WriteFile("CONFIG.INI", "[EJENDOM]\nejendomdir=C:\\KorvaneW\\ejendom\n");
    TSuiteConfig config(Program());
    // No property folder is created in this test: the path is checked and put together as text.
    EXPECT_EQ(config.GetPropertySubDir("12345678", "mark"), "C:\\KorvaneW\\ejendom/12345678/mark/");
    // Backslashes count as separators just like slashes. "1\..\.." goes one folder down and two
    // up, and an empty or rooted member would make the path start at a separator.
    for (const char* member : {"..", "..\\..\\x", "../x", "", "\\x", "1\\..\\.."}) {
        EXPECT_THROW(config.GetPropertySubDir(member, "mark"), EKvFatalErr) << member;
    }
    // A good member number does not help when the subfolder climbs out.
    EXPECT_THROW(config.GetPropertySubDir("12345678", "..\\.."), EKvFatalErr);
}

TEST_F(SuitePathsTest, StartFileOptionsAndModuleMenu) {
    PointRegistryAtBase();
    WriteFile("CONFIG.INI", "[SETUP]\n");
    TSuiteConfig config(Program());
    EXPECT_EQ(config.StartFileName("mark"), BaseText() + "mark.STR");
    // There is no mark.STR yet: a missing file gives empty answers and not an error.
    EXPECT_EQ(config.StartFileOption(1, "mark"), "");
    EXPECT_THAT(config.StartFileFagmenu("mark"), testing::IsEmpty());
    // The byte F8 is ø in Windows-1252, the encoding of the file, and is expected back as UTF-8.
    // The escape ends before "rste" because r is no hexadecimal digit.
    WriteFile("mark.STR",
              "[OPTIONER]\noption1=f\xF8rste\noption2=b\n[FAGMENU_mark]\nmark1=Marker,,1\nmark2=Plan,D\n");
    // The same object now finds the file, so the earlier empty answer was not kept.
    EXPECT_EQ(config.StartFileOption(1, "mark"), "første");
    EXPECT_EQ(config.StartFileOption(2, "mark"), "b");
    EXPECT_EQ(config.StartFileOption(3, "mark"), "");
    EXPECT_THAT(config.StartFileFagmenu("mark"), testing::ElementsAre("mark1=Marker,,1", "mark2=Plan,D"));
}

TEST_F(SuitePathsTest, TheProcessConfigurationIsWhatTheProgramSetUp) {
    PointRegistryAtBase();
    WriteFile("CONFIG.INI", "[ARBEJD]\narbejddir=C:\\arbejd\n[MODULER]\nmark=C:\\mark\n");
    // From here on the free functions answer for the configuration set up, without an object being
    // passed.
    SetUpSuiteConfig(Program("mark", {"/menu", "-uab"}));
    EXPECT_EQ(GetBaseDir(), BaseText());
    EXPECT_EQ(GetConfigIniName(), BaseText() + "CONFIG.INI");
    EXPECT_EQ(GetArbejdDir(), "C:\\arbejd/");
    EXPECT_EQ(GetModuleDir("mark"), "C:\\mark/");
    EXPECT_TRUE(StartedFromMenu());
    EXPECT_EQ(GetPerUserName(), "AB");
    // Taken away before the next set-up, so that neither /menu nor the name AB can carry over to
    // the second program.
    ResetSuiteConfig();
    SetUpSuiteConfig(Program("mark"));
    EXPECT_FALSE(StartedFromMenu());
    EXPECT_FALSE(HasPerUserName());
}

TEST(SuiteTextHelpersTest, SplitAtSeparatorTakesTheHeadOff) {
    std::string s = "Marker,D,12";
    EXPECT_EQ(SplitAtSeparator(s, ','), "Marker");
    EXPECT_EQ(s, "D,12");
    EXPECT_EQ(SplitAtSeparator(s, ','), "D");
    // The last piece has no separator behind it: all of the text is returned and s is left empty,
    // which is what a loop over the pieces can stop on.
    EXPECT_EQ(SplitAtSeparator(s, ','), "12");
    EXPECT_EQ(s, "");
    // A separator in front gives an empty head while text remains, so an empty head does not mean
    // the end.
    s = ",x";
    EXPECT_EQ(SplitAtSeparator(s, ','), "");
    EXPECT_EQ(s, "x");
}

TEST(SuiteTextHelpersTest, InitialsOfUserFileNames) {
    // "brug" is too short to hold initials, and in "brug_.mdb" the dot follows at once, so both
    // give nothing. The names with æ and ø would be cut too early if bytes were counted: "æøå" is
    // six of them.
    const std::vector<std::pair<std::string, std::string>> cases = {{"brug_abc.mdb", "abc"},
                                                                    {"brug_ab.mdb", "ab"},
                                                                    {"brug_.mdb", ""},
                                                                    {"brug_abcd.mdb", "abc"},
                                                                    {"brug", ""},
                                                                    {"brug_æøå.mdb", "æøå"},
                                                                    {"brug_æ1.mdb", "æ1"},
                                                                    {"brug_øabc.mdb", "øab"}};
    for (const auto& [name, initials] : cases) {
        EXPECT_EQ(InitialsFromUserFileName(name), initials) << name;
    }
    EXPECT_EQ(BoolToJaNej(true), "ja");
    EXPECT_EQ(BoolToJaNej(false), "nej");
}

} // namespace
} // namespace kv
