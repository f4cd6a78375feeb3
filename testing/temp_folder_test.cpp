/*
 * Checks a TempFolder from creation to removal: its name and place, its removal with locked
 * entries inside, and its removal when a fatal failure cuts the test short.
 */
#include "testing/temp_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(TempFolder, EachIsFreshAndItsOwnUnderTheTemporaryFolder) {
    const kvtest::TempFolder first("kv_tempfolder_");
    const kvtest::TempFolder second("kv_tempfolder_");
    EXPECT_NE(first.Path(), second.Path());
    for (const auto* folder : {&first, &second}) {
        EXPECT_TRUE(fs::is_directory(folder->Path()));
        EXPECT_TRUE(fs::is_empty(folder->Path()));
        EXPECT_EQ(folder->Path().parent_path(), fs::temp_directory_path());
        // rfind from position 0 can match only at the start, so 0 means the name begins with the
        // prefix.
        EXPECT_EQ(folder->Path().filename().string().rfind("kv_tempfolder_", 0), 0u);
    }
    EXPECT_EQ(first / "a.txt", first.Path() / "a.txt");
}

TEST(TempFolder, GoesWithEverythingInItAlsoWhatWasMadeReadOnly) {
    fs::path path;
    {
        const kvtest::TempFolder folder;
        path = folder.Path();
        fs::create_directories(folder / "locked" / "deeper");
        std::ofstream(folder / "locked" / "deeper" / "æøå 'x'.txt") << "data";
        std::ofstream(folder / "locked" / "file.txt") << "data";
        fs::permissions(folder / "locked" / "file.txt", fs::perms::owner_read, fs::perm_options::replace);
        // With no rights the folder can't be listed, and "locked" below loses write, so its
        // entries can't be removed; unless run as root, the destructor has to add rights first.
        fs::permissions(folder / "locked" / "deeper", fs::perms::none, fs::perm_options::replace);
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
    }
    EXPECT_FALSE(fs::exists(path));
}

// Global because the statement given to EXPECT_FATAL_FAILURE can't use the test's local variables.
fs::path failedTestFolder;

TEST(TempFolder, GoesAlsoWhenTheTestFails) {
    EXPECT_FATAL_FAILURE(
        {
            const kvtest::TempFolder folder;
            failedTestFolder = folder.Path();
            std::ofstream(folder / "left.txt") << "data";
            ASSERT_TRUE(false) << "the test stops here";
        },
        "the test stops here");
    // Proves that the statement ran; an empty path would pass the next check by itself.
    ASSERT_FALSE(failedTestFolder.empty());
    EXPECT_FALSE(fs::exists(failedTestFolder));
}

} // namespace
