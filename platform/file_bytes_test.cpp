/*
 * Forks children that stop halfway through a replacement, then lists the names in a temporary
 * folder to see which temporary files a later replace or an explicit cleanup takes away. A living
 * child and a killed one work on the same target, so the file that must stay and the file that
 * must go lie side by side. The last test needs no children: it plants names that only resemble
 * leftovers.
 */
#include "platform/file_bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

// Sorted, because directory_iterator gives no fixed order and the tests compare whole lists.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child that starts a replacement of target, writes to it and waits until it is killed.
class ReplacingChild {
public:
    // Returns only once the child has written to its temporary file: the read blocks until the
    // child's byte arrives. The parent closes its own write end first, so a child that dies early
    // gives end of file and a failed expectation, not a hang.
    explicit ReplacingChild(const fs::path& target) {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            TReplacementFile file(target);
            file.Write("half of a new file", 18);
            ::write(ready[1], "r", 1);
            // The child never leaves this loop, and SIGKILL runs no destructors, so the temporary
            // file stays behind.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
    }
    ~ReplacingChild() { Kill(); }
    void Kill() {
        // A second call, such as the destructor's after an explicit Kill, stops here; kill with -1
        // would signal every process it may reach.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

TEST(ReplacementFileTest, TheNextReplaceRemovesWhatAKilledOneLeftAndSparesALiveOnes) {
    kvtest::TempFolder dir("kv_replace_");
    const fs::path target = dir / "markdb.mdb";
    ReplaceFileContents(target, "old");
    const fs::path other = dir / "other.mdb";
    ReplaceFileContents(other, "other");

    ReplacingChild living(target);
    ReplacingChild killed(target);
    killed.Kill();
    ReplacingChild otherKilled(other);
    otherKilled.Kill();
    // Two leftovers of target and one of other, as a kill in the middle leaves them.
    ASSERT_EQ(Names(dir.Path()).size(), 5u);

    ReplaceFileContents(target, "new");
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(target, bytes), 0);
    EXPECT_EQ(bytes, "new");
    // The living writer's file stays, and so does another target's leftover, for its own next write.
    std::vector<std::string> names = Names(dir.Path());
    // Five names less the killed child's leftover: two targets, the living child's file and the
    // leftover of other.
    ASSERT_EQ(names.size(), 4u);
    int leftovers = 0;
    for (const std::string& name : names)
        leftovers += name.rfind(".markdb.mdb.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(leftovers, 1);

    living.Kill();
    ReplaceFileContents(target, "newer");
    ReplaceFileContents(other, "other too");
    // With both writers dead, one replace of each target clears the folder.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"markdb.mdb", "other.mdb"}));
}

TEST(ReplacementFileTest, LeftoversGoAlsoWhereTheTargetIsNotWritten) {
    kvtest::TempFolder dir("kv_replace_");
    const fs::path target = dir / "markdb.mdb";
    ReplaceFileContents(target, "old");
    ReplacingChild living(target);
    ReplacingChild killed(target);
    killed.Kill();
    ASSERT_EQ(Names(dir.Path()).size(), 3u);

    // Nothing is written to target here, so its content must still be "old" afterwards.
    RemoveAbandonedReplacements(target);
    EXPECT_EQ(Names(dir.Path()).size(), 2u) << "the living writer's file stays";
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(target, bytes), 0);
    EXPECT_EQ(bytes, "old");
    living.Kill();
    RemoveAbandonedReplacements(target);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"markdb.mdb"});
}

TEST(ReplacementFileTest, OnlyTheTemporaryNamesOfTheTargetAreTouched) {
    kvtest::TempFolder dir("kv_replace_");
    const fs::path target = dir / "markdb.mdb";
    // Names that look close to a leftover but are not one, each with an owner that cannot live.
    const std::vector<std::string> keep = {
        ".markdb.mdb.999999999.tmp", ".markdb.mdb.-1.tmp", ".markdb.mdb.x-1.tmp", ".markdb.mdb.999999999-1.tmp.bak",
        "markdb.mdb.999999999-1.tmp", ".markdb.mdbx.999999999-1.tmp", ".markdb.mdb.999999999-1-2.tmp"};
    for (const std::string& name : keep)
        std::ofstream(dir / name) << "keep";
    // The planted names each break the pattern in some way, such as no second number, a sign or
    // letter before it, text after .tmp or no leading dot.
    ReplaceFileContents(target, "new");
    std::vector<std::string> expected = keep;
    expected.push_back("markdb.mdb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
}

} // namespace
} // namespace kv
