// Disks of a test's own: a folder below one of the given roots is on that root's file system with
// the free bytes given, every other folder on one with room to spare; the real answer comes back
// when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/free_space.h"

namespace kvtest {

class DiskSpaceOverride {
public:
    struct Disk {
        std::filesystem::path root;
        uint64_t freeBytes = 0;
    };
    explicit DiskSpaceOverride(std::vector<Disk> disks) {
        kv::SetFreeSpaceQuery([disks = std::move(disks)](const std::filesystem::path& folder) {
            const std::string path = std::filesystem::weakly_canonical(folder).string() + "/";
            for (std::size_t i = 0; i < disks.size(); ++i) {
                const std::string root = std::filesystem::weakly_canonical(disks[i].root).string() + "/";
                if (path.compare(0, root.size(), root) == 0)
                    return std::optional<kv::TFreeSpace>(kv::TFreeSpace{i + 1, disks[i].freeBytes});
            }
            return std::optional<kv::TFreeSpace>(kv::TFreeSpace{0, uint64_t(1) << 50});
        });
    }
    ~DiskSpaceOverride() { kv::SetFreeSpaceQuery({}); }
    DiskSpaceOverride(const DiskSpaceOverride&) = delete;
    DiskSpaceOverride& operator=(const DiskSpaceOverride&) = delete;
};

} // namespace kvtest
