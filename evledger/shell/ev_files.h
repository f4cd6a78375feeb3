// File and ini helpers of the program: quiet ini reads and writes, forced deletes and folder
// creation on native paths, and collapsing doubled backslashes of a written path.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The key's value; the empty text for a missing file, section or key, with no error.
void ReadIniString(const std::filesystem::path& fileName, const std::string& section, const std::string& key,
                   std::string& value);
// Raises EInOutError when the file cannot be written.
void WriteIniString(const std::filesystem::path& fileName, const std::string& section, const std::string& key,
                    const std::string& value);
// True when the file is gone afterwards (also when it never was); the owner's write permission
// is given first, as the read-only attribute is cleared.
bool DeleteFileForced(const std::filesystem::path& fileName);
// True when the folder exists afterwards; parents are made first.
bool ForceDirectory(const std::filesystem::path& dir);
// Every doubled backslash becomes one; a path that began with two keeps two at its start.
void CollapseBackslashes(const std::string& path, std::string& result);

} // namespace kv
