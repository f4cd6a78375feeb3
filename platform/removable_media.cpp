// Removable media by the mount table.
#include "platform/removable_media.h"

#include "platform/win_path.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace kv {

namespace {

// The table writes a blank, a tab, a line break and a backslash of a path as \040, \011, \012
// and \134.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A sequence counts only when three octal digits follow the backslash. The first digit
        // stops at 3, so the value is at most 255 and fits a byte: \040 gives 0 * 64 + 4 * 8 + 0 =
        // 32, a blank. Anything else is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            // Skips the digits; the loop's own step passes the last one.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::filesystem::path>
RemovableMediaMountPoints(const std::filesystem::path& mountTable,
                          const std::vector<std::filesystem::path>& mediaFolders) {
    std::vector<std::filesystem::path> points;
    // A table that cannot be opened gives no lines, so the result is empty.
    std::ifstream table(mountTable);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) {
            continue;
        }
        // Decoded only after the line is split, or a blank in the name would end the field early.
        const std::filesystem::path path = std::filesystem::path(Unescaped(mountPoint)).lexically_normal();
        const bool media =
            std::any_of(mediaFolders.begin(), mediaFolders.end(),
                        [&](const std::filesystem::path& folder) { return IsBelow(path, folder); });
        // With the error code a vanished folder answers false instead of throwing.
        std::error_code ec;
        if (media && std::filesystem::is_directory(path, ec)) {
            points.push_back(path);
        }
    }
    return points;
}

} // namespace kv
