/*
 * Checks the path and ini helpers on literal paths and on files in a temporary folder, including
 * missing files, read-only files and folders.
 */
#include "evledger/shell/ev_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(EvFilesTest, CollapseBackslashesKeepsANetworkPathsStart) {
    // Every backslash is written twice in the literals, so four in the source are a doubled one in
    // the path.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\\\\server\\\\share\\Ev_NORM.zip", "\\\\server\\share\\Ev_NORM.zip"},
        {"C:\\\\data\\\\Ev_4711.zip", "C:\\data\\Ev_4711.zip"},
        {"C:\\data\\x", "C:\\data\\x"},
    };
    for (const auto& c : cases) {
        std::string r;
        CollapseBackslashes(c.in, r);
        EXPECT_EQ(r, c.out) << c.in;
    }
}

TEST(EvFilesTest, IniReadsAreQuietAndForcedDeletesClearReadOnly) {
    kvtest::TempFolder dir("kv_ev_files_");
    std::string v = "x";
    ReadIniString(dir / "mangler.ini", "Ejendom", "Ejendom", v);
    EXPECT_EQ(v, "");
    WriteIniString(dir / "Ev_INI.INI", "Ejendom", "Ejendom", "4711");
    // Section and key are found whatever their case.
    ReadIniString(dir / "Ev_INI.INI", "ejendom", "EJENDOM", v);
    EXPECT_EQ(v, "4711");

    const fs::path f = dir / "a" / "b" / "Ev.MDB";
    EXPECT_TRUE(ForceDirectory(f.parent_path()));
    std::ofstream(f) << "x";
    fs::permissions(f, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(DeleteFileForced(f));
    EXPECT_FALSE(fs::exists(f));
    // Deleting a file that is already gone counts as success.
    EXPECT_TRUE(DeleteFileForced(f));
    // A folder of that name cannot be deleted as a file.
    fs::create_directories(f / "inde");
    // The subfolder matters: fs::remove would delete an empty folder, but fails on one with
    // content.
    EXPECT_FALSE(DeleteFileForced(f));
}

} // namespace
} // namespace kv
