// Tests of the menu log menulog.txt and its switch in the registry.
#include <sys/utsname.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"
#include "platform/registry.h"

namespace kv {
namespace {

// Drives TSuiteConfig's log against files in a temporary suite folder and reads the result back
// from disk. LogTexts strips the stamps, so the tests can compare whole logs although the times
// vary, and OsLine works out the expected system line from uname by a way of its own. Tests that
// need the log on from the start write LogEnabled before they construct the configuration, because
// the constructor is where it is read.
class MenuLogTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
    }

    // The texts of the log's lines, each checked for its date and time stamp and CR LF.
    std::vector<std::string> LogTexts(const std::string& relative = "menulog.txt") const {
        const std::string bytes = ReadFile(relative);
        std::vector<std::string> texts;
        const std::regex line("(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d) ([^\r\n]*)\r\n");
        std::size_t consumed = 0;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line); it != std::sregex_iterator();
             ++it) {
            // The iterator searches, so it would silently skip text that does not fit the pattern.
            // Requiring each match to begin where the last one ended turns such a gap into a
            // failure.
            EXPECT_EQ(static_cast<std::size_t>(it->position()), consumed) << "a line without its stamp";
            consumed = static_cast<std::size_t>(it->position() + it->length());
            texts.push_back((*it)[2]);
        }
        // This catches what the loop cannot: text after the last match, such as a final line
        // without CR LF.
        EXPECT_EQ(consumed, bytes.size()) << bytes;
        return texts;
    }

    static std::string OsLine() {
        utsname name{};
        EXPECT_EQ(::uname(&name), 0);
        int major = 0;
        int minor = 0;
        int build = 0;
        char dot = 0;
        std::istringstream release(name.release);
        // Reading "6.1.0-18-amd64" this way gives 6, 1 and 0, as the number stops at the hyphen.
        // Parts that are not there stay 0, which matches the 0 that VersionPart answers.
        release >> major >> dot >> minor >> dot >> build;
        return std::string("OS = ") + name.sysname + " - Version = " + std::to_string(major) + "." +
               std::to_string(minor) + "." + std::to_string(build) + " - Win32CSDVersion = <" + name.version +
               ">";
    }

    static std::optional<bool> LogEnabled() {
        return TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).ReadBool("LogEnabled");
    }
};

TEST_F(MenuLogTest, WithoutLogEnabledNothingIsWritten) {
    TSuiteConfig config(Program("menu"));
    EXPECT_FALSE(config.IsMenuLogOn());
    config.WriteMenuLog("hello");
    // The file must not even be created: WriteMenuLog returns before it opens anything.
    EXPECT_FALSE(std::filesystem::exists(root_ / "base" / "menulog.txt"));
}

TEST_F(MenuLogTest, LogEnabledAtStartWritesStampedWindows1252Lines) {
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteBool("LogEnabled", true));
    WriteFile("menulog.txt", "01-02-2003 04:05:06 earlier\n");
    TSuiteConfig config(Program("menu"));
    ASSERT_TRUE(config.IsMenuLogOn());
    config.WriteMenuLog("Søren");
    // The earlier line is still there because writing appends; only SetMenuLogOn starts the file
    // afresh. The ø arrives as the single byte F8.
    EXPECT_THAT(LogTexts(), testing::ElementsAre("earlier", "S\xF8ren"));

    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteBool("LogEnabled", false));
    // A second configuration is needed, since the first one keeps the flag it read when it was
    // constructed.
    TSuiteConfig off(Program("menu"));
    EXPECT_FALSE(off.IsMenuLogOn());
}

TEST_F(MenuLogTest, SwitchingOnKeepsTheOldLogAndStartsANewOne) {
    WriteFile("CONFIG.INI", "[SETUP]\nsidstbruger=KB\n");
    WriteFile("menulog.txt", "01-02-2003 04:05:06 earlier\n");
    TSuiteConfig config(Program("menu"));
    config.SetMenuLogOn(true);
    EXPECT_TRUE(config.IsMenuLogOn());
    EXPECT_EQ(LogEnabled(), true);
    // The old log is copied before the new one is emptied, so its line is found here and no longer
    // in menulog.txt.
    EXPECT_EQ(ReadFile("menulog.old"), "01-02-2003 04:05:06 earlier\r\n");
    EXPECT_THAT(LogTexts(),
                testing::ElementsAre("Log started", "Nodeway: nej. Citrix: nej. Bruger = KB", OsLine()));

    config.WriteMenuLog("Modul startet");
    config.SetMenuLogOn(false);
    config.WriteMenuLog("not written");
    EXPECT_FALSE(config.IsMenuLogOn());
    EXPECT_EQ(LogEnabled(), false);
    // "Log stopped" is the last line: it is written while the flag is still up, and the text sent
    // afterwards leaves no trace.
    EXPECT_THAT(LogTexts(), testing::ElementsAre("Log started", "Nodeway: nej. Citrix: nej. Bruger = KB",
                                                 OsLine(), "Modul startet", "Log stopped"));
}

TEST_F(MenuLogTest, InstallationLineWithoutLastUserAndWithNodeway) {
    WriteFile("CONFIG.INI", "[SETUP]\nnodeway=J\n");
    TSuiteConfig config(Program("menu"));
    config.SetMenuLogOn(true);
    // There was no log to copy, and the failed copy neither leaves a file nor stops the new log
    // from starting.
    EXPECT_FALSE(std::filesystem::exists(root_ / "base" / "menulog.old"));
    EXPECT_THAT(
        LogTexts(),
        testing::ElementsAre("Log started", "Nodeway: ja. Citrix: nej. Bruger = (ikke angivet)", OsLine()));
}

TEST_F(MenuLogTest, InPerUserModeTheLogMovesToTheUsersFolderWhenSwitchedOn) {
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteBool("LogEnabled", true));
    WriteFile("CONFIG.INI",
              "[SETUP]\nflerbruger=J\n[CITRIX]\ncitrix=E\n[BRUGER]\nbrugerdir=" + BaseText() + "bruger\n");
    WriteFile("bruger/KB/CONFIG.INI", "[SETUP]\nflerbruger=J\nsidstbruger=XY\n[CITRIX]\ncitrix=E\n");
    TSuiteConfig config(Program("menu", {"-ukb"}));
    ASSERT_TRUE(config.CheckInstallation());
    // Per-user mode is already in force, yet this line goes to the base directory, because
    // menuLogFile_ is empty until SetMenuLogOn binds it.
    config.WriteMenuLog("before");
    EXPECT_THAT(LogTexts(), testing::ElementsAre("before"));
    config.SetMenuLogOn(true);
    // The user is KB, taken from the argument "-ukb" in upper case, and not the XY that
    // sidstbruger names in the user's own CONFIG.INI.
    EXPECT_THAT(LogTexts("bruger/KB/menulog.txt"),
                testing::ElementsAre("Log started", "Nodeway: nej. Citrix: ja. Bruger = KB", OsLine()));
}

} // namespace
} // namespace kv
