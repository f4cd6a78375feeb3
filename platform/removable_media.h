// Where removable media (a USB stick, a memory card) are mounted: what stands in for the drive
// letters of diskettes and other removable drives.
#pragma once

#include <filesystem>
#include <vector>

namespace kv {

// The mount points of the mount table (the format of /proc/self/mounts) below the folders where the
// desktop's automounter mounts removable media, in the table's order, each only while it is a
// folder.
std::vector<std::filesystem::path>
RemovableMediaMountPoints(const std::filesystem::path& mountTable = "/proc/self/mounts",
                          const std::vector<std::filesystem::path>& mediaFolders = {"/media", "/run/media"});

} // namespace kv
