// Tests of the registry substitute under KORVANE_REGISTRY_DIR.
#include "platform/registry.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the registry substitute against a temporary folder, checking both what it returns and the
// exact bytes it leaves on disk. SetUp points KORVANE_REGISTRY_DIR at the folder before each test,
// and TearDown restores the earlier value or removes the variable. The variable belongs to the
// whole process, so tests that use it cannot run in parallel threads.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("KORVANE_REGISTRY_DIR")) {
            saved_ = old;
        }
        ::setenv("KORVANE_REGISTRY_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("KORVANE_REGISTRY_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("KORVANE_REGISTRY_DIR");
        }
    }

    // Binary mode keeps the CRLF line ends visible. A file that cannot be opened gives an empty
    // string.
    std::string Bytes(const fs::path& file) const {
        std::ifstream in(folder_ / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Must stay above folder_, which is initialised from it; members are built in the order of
    // declaration.
    kvtest::TempFolder temp_{"kv_reg_"};
    const fs::path folder_ = temp_.Path();
    std::optional<std::string> saved_;
};

TEST_F(RegistryTest, ValuesLiveInTheIniFileOfTheKey) {
    TRegistry user(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30");
    EXPECT_TRUE(user.WriteString("BaseDir", "C:\\KorvaneW\\"));
    EXPECT_TRUE(user.WriteString("Bruger", "Søren"));
    // On disk "ø" is the single byte F8, yet ReadString below returns the text as it was written.
    EXPECT_EQ(Bytes("HKEY_CURRENT_USER/QV/KV30.ini"),
              "[KV30]\r\nBaseDir=C:\\KorvaneW\\\r\nBruger=S\xF8ren\r\n");
    EXPECT_EQ(user.ReadString("basedir"), "C:\\KorvaneW\\");
    EXPECT_EQ(user.ReadString("Bruger"), "Søren");

    // Either separator, no leading one, any case: the same key.
    const TRegistry same(RegistryRoot::CurrentUser, "software/qv/kv30");
    EXPECT_EQ(same.ReadString("BASEDIR"), "C:\\KorvaneW\\");
    EXPECT_TRUE(same.ValueExists("bruger"));
    EXPECT_FALSE(same.ValueExists("Missing"));
    EXPECT_EQ(same.ReadString("Missing"), std::nullopt);

    const TRegistry machine(RegistryRoot::LocalMachine, "\\Software\\QV\\KV30");
    EXPECT_EQ(machine.ReadString("BaseDir"), std::nullopt);
    // Reading a missing key must not create its folder.
    EXPECT_FALSE(fs::exists(folder_ / "HKEY_LOCAL_MACHINE"));
}

TEST_F(RegistryTest, BooleansAreIntegers) {
    TRegistry key(RegistryRoot::LocalMachine, "\\Software\\QV\\KV30");
    EXPECT_TRUE(key.WriteBool("On", true));
    EXPECT_TRUE(key.WriteBool("Off", false));
    EXPECT_TRUE(key.WriteString("Five", "5"));
    EXPECT_TRUE(key.WriteString("Minus", "-1"));
    EXPECT_TRUE(key.WriteString("Word", "ja"));
    // Entries keep the order in which they were written, and booleans are stored as 1 and 0.
    EXPECT_EQ(Bytes("HKEY_LOCAL_MACHINE/QV/KV30.ini"),
              "[KV30]\r\nOn=1\r\nOff=0\r\nFive=5\r\nMinus=-1\r\nWord=ja\r\n");
    EXPECT_EQ(key.ReadBool("On"), true);
    EXPECT_EQ(key.ReadBool("Off"), false);
    EXPECT_EQ(key.ReadBool("Five"), true);
    EXPECT_EQ(key.ReadBool("Minus"), true);
    EXPECT_EQ(key.ReadBool("Word"), std::nullopt);
    EXPECT_EQ(key.ReadBool("Missing"), std::nullopt);
}

TEST_F(RegistryTest, KeysOutsideSoftwareOrLeavingTheRootAreRefused) {
    // The first three have no name below Software, the fourth starts elsewhere, and the rest
    // contain "." or "..", which are refused even where the path would stay inside the root.
    for (const char* text : {"", "\\", "\\Software", "\\Hardware\\QV\\KV30", "\\Software\\..\\..\\x",
                             "Software\\QV\\..\\..\\x", "\\Software\\.\\KV30"}) {
        TRegistry key(RegistryRoot::CurrentUser, text);
        EXPECT_FALSE(key.WriteString("a", "1")) << text;
        EXPECT_EQ(key.ReadString("a"), std::nullopt) << text;
    }
    // The refusal comes before any folder is made.
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(RegistryTest, UnwritableKeyReportsFalse) {
    // A plain file in the folder's place makes creating it fail even for root, whom missing write
    // permission would not stop.
    std::ofstream(folder_ / "HKEY_CURRENT_USER") << "a file where the folder should be";
    TRegistry key(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30");
    EXPECT_FALSE(key.WriteString("a", "1"));
    EXPECT_FALSE(key.WriteBool("b", true));
    EXPECT_EQ(key.ReadString("a"), std::nullopt);
}

} // namespace
} // namespace kv
