// The free space of the file system a folder is on, and whether what is to be written fits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

struct TFreeSpace {
    uint64_t fileSystem = 0; // the device: two folders on one file system share its free space
    uint64_t bytes = 0;      // what a user without special rights may still write
};

// The free space of the file system folder is on, or would be on once made (its nearest existing
// parent); none when it cannot be read.
std::optional<TFreeSpace> FreeSpaceOf(const std::filesystem::path& folder);

// Tests answer for the file systems themselves (the query gets the existing folder); an empty
// query puts back the real one.
using TFreeSpaceQuery = std::function<std::optional<TFreeSpace>(const std::filesystem::path& existingFolder)>;
void SetFreeSpaceQuery(TFreeSpaceQuery query);

// A folder whose file system cannot take what is to be written on it.
struct TSpaceShortfall {
    std::filesystem::path folder;
    uint64_t needed = 0;    // all that is to be written on its file system
    uint64_t available = 0;
};

// Of the bytes to be written below each folder: the first folder whose file system cannot take
// all that is written on it together; none when everything fits or a space cannot be read.
std::optional<TSpaceShortfall>
FirstShortOfSpace(const std::vector<std::pair<std::filesystem::path, uint64_t>>& writes);

// The refusal the user reads.
std::string ShortOfSpaceText(const TSpaceShortfall& shortfall);

} // namespace kv
