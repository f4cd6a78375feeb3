// The free space of a folder's file system, through statvfs or the tests' own answer.
#include "platform/free_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <map>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Finds the room left for folders about to be written and picks the first one whose file system
// cannot hold its total. FirstShortOfSpace asks FreeSpaceOf about each folder, which climbs to a
// folder that exists and puts the question to the function held by Query, or to statvfs and stat
// when that is empty. A folder without an answer is left out of the sums.
std::optional<TFreeSpace> StatFreeSpace(const fs::path& existingFolder) {
    struct statvfs space {};
    struct stat where {};
    if (::statvfs(existingFolder.c_str(), &space) != 0 || ::stat(existingFolder.c_str(), &where) != 0)
        return std::nullopt;
    return TFreeSpace{static_cast<uint64_t>(where.st_dev), static_cast<uint64_t>(space.f_bavail) * space.f_frsize};
}

TFreeSpaceQuery& Query() {
    static TFreeSpaceQuery query;
    return query;
}

} // namespace

std::optional<TFreeSpace> FreeSpaceOf(const fs::path& folder) {
    fs::path existing = folder;
    std::error_code ec;
    // The relative path new/deep shrinks to new and then to nothing, read as the current folder;
    // an absolute path stops at the root, its own parent.
    while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.parent_path())
        existing = existing.parent_path();
    if (existing.empty())
        existing = ".";
    return Query() ? Query()(existing) : StatFreeSpace(existing);
}

void SetFreeSpaceQuery(TFreeSpaceQuery query) {
    Query() = std::move(query);
}

std::optional<TSpaceShortfall> FirstShortOfSpace(const std::vector<std::pair<fs::path, uint64_t>>& writes) {
    std::map<uint64_t, uint64_t> neededOn;
    std::vector<std::pair<fs::path, TFreeSpace>> spaces;
    for (const auto& [folder, bytes] : writes) {
        const std::optional<TFreeSpace> space = FreeSpaceOf(folder);
        if (!space)
            continue;
        neededOn[space->fileSystem] += bytes;
        spaces.emplace_back(folder, *space);
    }
    // Compared only once the sums are complete: 600 and 401 bytes on a disk with 1000 free give
    // 1001, reported against the first folder.
    for (const auto& [folder, space] : spaces)
        if (neededOn[space.fileSystem] > space.bytes)
            return TSpaceShortfall{folder, neededOn[space.fileSystem], space.bytes};
    return std::nullopt;
}

std::string ShortOfSpaceText(const TSpaceShortfall& shortfall) {
    return "Der skal skrives " + std::to_string(shortfall.needed) + " bytes, men der er kun " +
           std::to_string(shortfall.available) + " bytes fri på disken med " + shortfall.folder.string() +
           ". Intet er skrevet.";
}

} // namespace kv
