// What is to be written fits its file system, each file system counted once for all its folders.
#include "platform/free_space.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/disk_space_override.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Checks the space sums against two pretended disks, then the real answer against stat. The first
// test runs a table of planned writes through FirstShortOfSpace and feeds each shortfall to
// ShortOfSpaceText; the second leaves the query alone and asks FreeSpaceOf directly.
TEST(FreeSpace, WhatIsWrittenOnOneDiskTogetherMustFitItsFreeBytes) {
    kvtest::TempFolder temp{"kv_free_space_"};
    for (const char* folder : {"a/one", "a/two", "b"})
        fs::create_directories(temp / folder);
    // The folders a/one and a/two draw on the same 1000 bytes while b has 600 of its own, so a
    // case can exceed one disk without touching the other.
    const kvtest::DiskSpaceOverride disks({{temp / "a", 1000}, {temp / "b", 600}});
    const struct {
        std::vector<std::pair<fs::path, uint64_t>> writes;
        std::optional<uint64_t> shortBy; // what the short disk is asked for
        const char* why;
    } cases[] = {
        {{{temp / "a" / "one", 1000}}, std::nullopt, "at the free bytes"},
        {{{temp / "a" / "one", 999}}, std::nullopt, "a byte below"},
        {{{temp / "a" / "one", 1001}}, 1001, "a byte beyond"},
        {{{temp / "a" / "one", 600}, {temp / "a" / "two", 401}}, 1001, "two folders of one disk, together beyond"},
        {{{temp / "a" / "one", 600}, {temp / "a" / "two", 400}}, std::nullopt, "two folders of one disk, at"},
        {{{temp / "a" / "one", 1000}, {temp / "b", 600}}, std::nullopt, "two disks, each at its own"},
        {{{temp / "a" / "new" / "deep", 1001}}, 1001, "a folder not yet made: the disk it would be on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<TSpaceShortfall> shortfall = FirstShortOfSpace(c.writes);
        // Asserted rather than expected, because the lines below dereference both optionals.
        ASSERT_EQ(shortfall.has_value(), c.shortBy.has_value());
        if (!shortfall)
            continue;
        EXPECT_EQ(shortfall->needed, *c.shortBy);
        EXPECT_EQ(shortfall->available, 1000u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the folder lies below a.
        EXPECT_EQ(shortfall->folder.string().rfind((temp / "a").string(), 0), 0u) << shortfall->folder;
        const std::string text = ShortOfSpaceText(*shortfall);
        EXPECT_NE(text.find(std::to_string(*c.shortBy) + " bytes"), std::string::npos) << text;
        EXPECT_NE(text.find("Intet er skrevet"), std::string::npos) << text;
    }
}

TEST(FreeSpace, TheRealAnswerIsTheFileSystemOfTheNearestExistingFolder) {
    kvtest::TempFolder temp{"kv_free_space_"};
    const std::optional<TFreeSpace> here = FreeSpaceOf(temp.Path());
    const std::optional<TFreeSpace> below = FreeSpaceOf(temp / "not" / "yet");
    ASSERT_TRUE(here && below);
    struct stat where {};
    ASSERT_EQ(::stat(temp.Path().c_str(), &where), 0);
    EXPECT_EQ(here->fileSystem, static_cast<uint64_t>(where.st_dev));
    // The device is compared and not the free bytes, which other programs may change between the
    // two calls.
    EXPECT_EQ(below->fileSystem, here->fileSystem);
    EXPECT_GT(here->bytes, 0u);
}

} // namespace
} // namespace kv
