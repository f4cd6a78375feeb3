// Paths as the suite writes them ("C:\KorvaneW\", "data\translat.txt") on a Linux file system.
//
// A suite path is text with either separator. Drive C: is the user's home folder; another drive
// letter X: is /mnt/x. A name is found by its exact spelling first, then by a case-insensitive
// match in its folder; a name the suite creates keeps the spelling it was given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The platform's separator: every path the suite builds joins its parts with it.
inline constexpr char PathSeparator = std::filesystem::path::preferred_separator;

// folder ending in a separator: PathSeparator added unless it is empty or ends in either separator.
std::string WithTrailingSeparator(std::string_view folder);

// The native path of a suite path, without looking at the disk.
std::filesystem::path NativePath(std::string_view suitePath);

// The native path of a suite path with each existing component resolved case-insensitively
// where its exact spelling does not exist; missing components keep their spelling.
std::filesystem::path ResolvePath(std::string_view suitePath);
// The same resolution for a path that already is native (backslashes and drive letters are
// plain characters in it).
std::filesystem::path ResolveNativePath(const std::filesystem::path& native);

// Whether a file or folder exists under the resolution rule above.
bool FileExists(std::string_view suitePath);
bool DirectoryExists(std::string_view suitePath);

// Folder + name, where name comes from outside input (member number, initials, archive entry):
// empty when the name is empty, absolute, or would lead outside folder (".." or a separator
// that climbs out). The name may hold sub-folders that stay inside.
std::optional<std::filesystem::path> PathInside(const std::filesystem::path& folder, std::string_view name);

// Whether path lies strictly below folder, comparing the lexically normal components of both
// (no look at the disk); a trailing separator of folder does not count, folder itself is not below.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

// The user's home folder ($HOME; the password database when it is unset).
std::filesystem::path HomeFolder();

} // namespace kv
