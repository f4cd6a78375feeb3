#include "platform/removable_media.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The automounter's media below the media folders, as the mount table names them (a blank as
// \040); the root, a pseudo file system, a folder beside the media folders whose name begins the
// same, and a medium whose folder is gone are none.
TEST(RemovableMediaTest, TheMountPointsBelowTheMediaFoldersThatAreFolders) {
    kvtest::TempFolder root{"kv_media_"};
    const fs::path stick = root / "media" / "demo" / "STICK";
    const fs::path card = root / "run" / "media" / "demo" / "Kort med æøå";
    const fs::path beside = root / "mediaX" / "demo" / "USB";
    for (const fs::path& p : {stick, card, beside}) {
        fs::create_directories(p);
    }
    const fs::path table = root / "mounts";
    std::ofstream(table) << "/dev/vda / ext4 rw,relatime 0 0\n"
                         << "proc /proc proc rw,nosuid 0 0\n"
                         << "/dev/sdb1 " << stick.string() << " vfat rw,nosuid,nodev 0 0\n"
                         << "/dev/sdd1 " << (root / "media" / "demo" / "gone").string() << " vfat rw 0 0\n"
                         << "/dev/sde1 " << beside.string() << " vfat rw 0 0\n"
                         << "/dev/mmcblk0p1 " << (root / "run" / "media" / "demo").string()
                         << "/Kort\\040med\\040æøå exfat rw 0 0\n"
                         << "broken-line-without-mount-point\n";
    const std::vector<fs::path> folders{root / "media", root / "run" / "media/"};
    EXPECT_EQ(RemovableMediaMountPoints(table, folders), (std::vector<fs::path>{stick, card}));
    EXPECT_TRUE(RemovableMediaMountPoints(root / "no-table", folders).empty());
    EXPECT_TRUE(RemovableMediaMountPoints(table, {root / "media" / "demo" / "STICK"}).empty())
        << "a media folder itself is no medium";
}

} // namespace
} // namespace kv
