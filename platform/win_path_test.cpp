// Tests of suite paths: drive mapping, case-insensitive resolution and safe joins.
#include "platform/win_path.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Pins $HOME for the test and puts it back afterwards.
class HomeGuard {
public:
    explicit HomeGuard(const char* home) {
        if (const char* old = std::getenv("HOME")) {
            // The value is copied because the pointer from getenv may no longer hold after setenv
            // or unsetenv.
            saved_ = old;
        }
        // nullptr runs the test without HOME, which an empty string would not do: the variable
        // would still be set.
        if (home != nullptr) {
            ::setenv("HOME", home, 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    ~HomeGuard() {
        // An empty saved_ means HOME was not set before, so it is removed again instead of being
        // left at the test's value.
        if (saved_) {
            ::setenv("HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // A copy would put HOME back a second time, at the end of its own life.
    HomeGuard(const HomeGuard&) = delete;
    HomeGuard& operator=(const HomeGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(WinPath, NativePathOfSuitePaths) {
    // Pinned because the rows with drive C: have the home folder in their answer.
    const HomeGuard home("/home/tester");
    const struct {
        const char* suite;
        const char* native;
    } cases[] = {
        {"C:\\KorvaneW\\", "/home/tester/KorvaneW/"},
        {"c:\\batch.log", "/home/tester/batch.log"},
        {"C:/KV_Log\\x.log", "/home/tester/KV_Log/x.log"},
        {"C:", "/home/tester"},
        {"C:data\\x", "/home/tester/data/x"},
        {"D:\\Data\\Fil.TXT", "/mnt/d/Data/Fil.TXT"},
        {"e:/x", "/mnt/e/x"},
        {"\\Korvane\\data", "/Korvane/data"},
        {"/etc/xdg", "/etc/xdg"},
        {"data\\translat.txt", "data/translat.txt"},
        {"data\\\\sub//f", "data/sub/f"},
        {"..\\up", "../up"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The texts are compared, since path equality goes by components and would accept a
        // doubled separator.
        EXPECT_EQ(NativePath(c.suite).string(), c.native) << c.suite;
    }
}

// Each test gets a fresh tree in which names differ from the suite's spelling by case. The seven
// spellings of "case" can lie side by side only on a case-sensitive file system.
class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Data");
        fs::create_directories(root_ / "KV_Log");
        fs::create_directories(root_ / "ÆBLE");
        fs::create_directories(root_ / "both" / "case");
        for (const char* spelling : {"CASE", "Case", "cASE", "CaSe", "caSE", "CAsE"}) {
            fs::create_directories(root_ / "both" / spelling);
        }
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the test looks for it.
        std::ofstream(root_ / "Data" / "Translat.TXT") << "x";
    }
    // A suite path below the temporary root, written with backslashes.
    std::string Suite(const std::string& rest) const { return root_.string() + "\\" + rest; }

    // temp_ must stay declared before root_: members are initialised in order of declaration, and
    // root_ takes its path from temp_.
    kvtest::TempFolder temp_{"kv_path_"};
    const fs::path root_ = temp_.Path();
};

// The spellings caSe and CASe are not on disk, so the search must choose among seven matches.
// Capitals come before small letters in byte order, which makes CASE the first.
TEST_F(ResolvePathTest, ExactNameFirstThenAnyCase) {
    const struct {
        const char* suite;
        const char* native;
    } cases[] = {
        {"Data\\Translat.TXT", "Data/Translat.TXT"},
        {"DATA\\translat.txt", "Data/Translat.TXT"},
        {"data\\NEW\\File.txt", "Data/NEW/File.txt"}, // missing parts keep their spelling
        {"æble", "ÆBLE"},
        {"kv_log\\", "KV_Log/"},
        {"both\\case", "both/case"},
        {"both\\CASE", "both/CASE"},
        {"both\\Case", "both/Case"},
        {"both\\caSe", "both/CASE"}, // several matches: the first in byte order
        {"both\\CASe", "both/CASE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePath(Suite(c.suite)), root_ / c.native) << c.suite;
    }
    EXPECT_EQ(ResolveNativePath(root_ / "DATA" / "translat.txt"), root_ / "Data" / "Translat.TXT");
    EXPECT_EQ(ResolveNativePath(root_ / "a\\b"), root_ / "a\\b"); // a plain character in a native path
    // The same entry is asked for as a file and as a folder, and exactly one of the two may say
    // yes; a missing name gets no from both.
    EXPECT_TRUE(FileExists(Suite("data\\TRANSLAT.txt")));
    EXPECT_FALSE(DirectoryExists(Suite("data\\TRANSLAT.txt")));
    EXPECT_TRUE(DirectoryExists(Suite("kv_log")));
    EXPECT_FALSE(FileExists(Suite("kv_log")));
    EXPECT_FALSE(FileExists(Suite("data\\missing.txt")));
    EXPECT_FALSE(DirectoryExists(Suite("nothing")));
}

// A folder gets the platform's separator at its end, never a backslash: a path built on it
// reads ".../users/ABC/CONFIG.INI".
TEST(WinPath, AFolderEndsInThePlatformsSeparator) {
    // Either separator at the end is left as it is, so a backslash written by the caller stays. An
    // empty folder stays empty, as a separator would turn it into the root.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"C:", "C:/"},
        {"C:\\KorvaneW", "C:\\KorvaneW/"},
        {"C:\\KorvaneW\\", "C:\\KorvaneW\\"},
        {"/home/bo/KorvaneW", "/home/bo/KorvaneW/"},
        {"/home/bo/KorvaneW/", "/home/bo/KorvaneW/"},
        {"\\", "\\"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(WithTrailingSeparator(folder), expected) << folder;
}

TEST(WinPath, PathInsideRefusesNamesThatLeaveTheFolder) {
    const fs::path folder = "/data/members";
    // The names are views so that a\0b can be given with its length of 3; made from the bare
    // literal, the view would stop at the NUL and test just "a".
    for (std::string_view bad :
         {std::string_view(""), std::string_view("../x"), std::string_view("a/../../x"),
          std::string_view("a\\..\\b"), std::string_view(".."), std::string_view("."),
          std::string_view("/etc/passwd"), std::string_view("\\x"), std::string_view("C:\\x"),
          std::string_view("c:x"), std::string_view("a\0b", 3)}) {
        EXPECT_EQ(PathInside(folder, bad), std::nullopt) << bad;
    }
    // These stay inside: sub-folders with either separator, a leading "./" that disappears, and
    // dots that are part of a name.
    const struct {
        const char* name;
        const char* joined;
    } good[] = {
        {"12345678", "/data/members/12345678"},  {"sub/file", "/data/members/sub/file"},
        {"sub\\file", "/data/members/sub/file"}, {"./x", "/data/members/x"},
        {"a..b", "/data/members/a..b"},
    };
    for (const auto& g : good) {
        EXPECT_EQ(PathInside(folder, g.name), fs::path(g.joined)) << g.name;
    }
}

TEST(WinPath, IsBelowOnlyStrictlyBelowTheFolder) {
    // The rows cover the edges of the comparison: a trailing separator on either side, "." and
    // ".." that are worked out first, a name that merely begins like the folder's, and a path that
    // ends before the folder does.
    const struct {
        const char* path;
        const char* folder;
        bool below;
    } cases[] = {
        {"/media/demo/STICK", "/media", true},
        {"/media/demo", "/media/", true},
        {"/media/./demo/../demo/x", "/media", true},
        {"/media/demo", "/media/demo/../", true},
        {"/media", "/media", false},
        {"/media", "/media/", false},
        {"/media/", "/media/", false},
        {"/media/", "/media", false},
        {"/media/demo/..", "/media", false},
        {"/media/demo/", "/media", true},
        {"/mediaX/demo", "/media", false},
        {"/media/../etc/passwd", "/media", false},
        {"/run", "/run/media", false},
        {"", "/media", false},
        {"rel/x", "rel", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBelow(c.path, c.folder), c.below) << c.path << " below " << c.folder;
    }
}

TEST(WinPath, HomeFolderFromHomeElseThePasswordDatabase) {
    {
        // The block ends this guard before the next one is made, so the second saves the HOME the
        // test began with.
        const HomeGuard home("/srv/someone");
        EXPECT_EQ(HomeFolder(), "/srv/someone");
    }
    const HomeGuard home(nullptr);
    // getpwuid answers from storage of the C library, which a later getpwuid may overwrite;
    // HomeFolder reads into a buffer of its own, so entry is still good in the comparison.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(HomeFolder(), entry->pw_dir);
}

} // namespace
} // namespace kv
