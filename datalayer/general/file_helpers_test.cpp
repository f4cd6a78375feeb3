// Tests of the wildcard deletion and the safe file copy.
#include "datalayer/general/file_helpers.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs DeleteFiles and SafeCopyFile on real files in a temporary folder and checks what is left
// there. Make writes a file and returns its path, Read gives a file's bytes back, and Names lists
// the folder, so a stray temporary file or a wrong deletion shows as an extra or missing name.
// temp_ must stay declared before folder_, which is initialised from it.
class FileHelpersTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& content = "data") {
        std::ofstream(folder_ / name, std::ios::binary) << content;
        return (folder_ / name).string();
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        // The iterator leaves out only "." and "..", so hidden files are listed too.
        for (const auto& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }

    kvtest::TempFolder temp_{"kv_files_"};
    const fs::path folder_ = temp_.Path();
};

TEST_F(FileHelpersTest, DeleteFilesMatchesOrdinaryFilesIgnoringCase) {
    // left holds the names that survive. The hidden file, the folder and the link stay in every
    // case although their names end in .bak; "*.*" does take README, which has no dot.
    const struct {
        const char* pattern;
        std::set<std::string> left;
    } cases[] = {
        {"*.bak", {"c.txt", "README", ".hidden.bak", "sub.bak", "link.bak"}},
        {"?.BAK", {"c.txt", "README", ".hidden.bak", "sub.bak", "link.bak", "long.bak"}},
        {"*.*", {".hidden.bak", "sub.bak", "link.bak"}},
        {"read*", {"a.bak", "B.BAK", "long.bak", "c.txt", ".hidden.bak", "sub.bak", "link.bak"}},
        {"nothing*", {"a.bak", "B.BAK", "long.bak", "c.txt", "README", ".hidden.bak", "sub.bak", "link.bak"}},
    };
    for (const auto& c : cases) {
        // The previous pattern may have deleted files, so each case builds the folder anew.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub.bak");
        for (const char* name : {"a.bak", "B.BAK", "long.bak", "c.txt", "README", ".hidden.bak"})
            Make(name);
        // The target is an ordinary file, so only the separate link test keeps this entry from
        // being deleted.
        fs::create_symlink(folder_ / "c.txt", folder_ / "link.bak");
        // Written with the suite's separator before the name.
        DeleteFiles(folder_.string() + "\\" + c.pattern);
        EXPECT_EQ(Names(), c.left) << c.pattern;
    }
    DeleteFiles(Path("missing_folder") + "/*.*"); // nothing to do, no error
}

TEST_F(FileHelpersTest, CopyCreatesDestWithSourcePermissions) {
    // More than two copy blocks (2 * 262144 = 524288), so at least three reads must deliver data
    // and be joined correctly.
    std::string big(600000, '\0');
    // The fixed seed gives the same bytes on each run.
    std::mt19937 random(7);
    std::generate(big.begin(), big.end(), [&] { return static_cast<char>(random()); });
    const std::string source = Make("source.dat", big);
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
    // that were not carried over would show.
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(SafeCopyFile(source, Path("dest.dat"), true));
    EXPECT_EQ(Read(Path("dest.dat")), big);
    EXPECT_EQ(fs::status(Path("dest.dat")).permissions(), fs::status(source).permissions());
    EXPECT_EQ(Names(), (std::set<std::string>{"source.dat", "dest.dat"})) << "no temporary file left";
}

TEST_F(FileHelpersTest, CopyReplacesAnOrdinaryDest) {
    const std::string source = Make("source.dat", "new");
    const std::string dest = Make("dest.dat", "old");
    // The refused call comes first, while the old content is still there to be checked.
    EXPECT_FALSE(SafeCopyFile(source, dest, true));
    EXPECT_EQ(Read(dest), "old");
    EXPECT_TRUE(SafeCopyFile(source, dest, false));
    EXPECT_EQ(Read(dest), "new");
}

TEST_F(FileHelpersTest, CopyRefusesProtectedOrImpossibleTargets) {
    const std::string source = Make("source.dat", "new");
    const std::string readOnly = Make("readonly.dat", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const std::string hidden = Make(".hidden.dat", "old");
    fs::create_directories(folder_ / "folder");

    // The first three cases stop at the destination checks. The missing folder shows only when the
    // replacement file is used, and the last two fail on the source: one cannot be opened, the
    // other opens but is not an ordinary file.
    const struct {
        const char* what;
        std::string source;
        std::string dest;
    } cases[] = {
        {"read-only dest", source, readOnly},
        {"hidden dest", source, hidden},
        {"dest is a folder", source, Path("folder")},
        {"dest folder missing", source, Path("nofolder/dest.dat")},
        {"source missing", Path("missing.dat"), Path("dest.dat")},
        {"source is a folder", Path("folder"), Path("dest.dat")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(SafeCopyFile(c.source, c.dest, false)) << c.what;
    EXPECT_EQ(Read(readOnly), "old");
    EXPECT_EQ(Read(hidden), "old");
    // Neither dest.dat nor a temporary file may have appeared.
    EXPECT_EQ(Names(), (std::set<std::string>{"source.dat", "readonly.dat", ".hidden.dat", "folder"}));
}

TEST_F(FileHelpersTest, FailedReadLeavesDestAndNoTemporaryFile) {
    // /proc/self/mem opens as an ordinary file but fails its first read.
    const std::string dest = Make("dest.dat", "old");
    // Reading starts at address 0, where nothing is mapped, so CopyContents returns false and
    // Commit is not reached.
    EXPECT_FALSE(SafeCopyFile("/proc/self/mem", dest, false));
    EXPECT_EQ(Read(dest), "old");
    // The same failure without an existing destination: new.dat must not appear.
    EXPECT_FALSE(SafeCopyFile("/proc/self/mem", Path("new.dat"), false));
    EXPECT_EQ(Names(), (std::set<std::string>{"dest.dat"}));
}

} // namespace
} // namespace kv
