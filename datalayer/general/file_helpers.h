// Deleting files by wildcard and copying a file so that the destination is never half written.
//
// Windows attributes on Linux: read-only is a file whose owner has no write permission, hidden a
// name that starts with "."; system and volume entries do not exist.
#pragma once

#include <string>

namespace kv {

// Deletes every ordinary file (no folder, link, hidden or special entry) in the pattern's folder
// whose name matches the pattern's last component ('*' any run, '?' one character, letter case
// ignored, a trailing ".*" also matching names without extension). The folder is the pattern up
// to its last separator or ':' (the current folder without one); a suite path. Failures to
// delete are ignored.
void DeleteFiles(const std::string& pattern);

// Copies source to dest (suite paths) through a temporary file in dest's folder that replaces
// dest in one rename, with source's permission bits. False, with dest untouched, when dest is a
// folder, source is missing or not an ordinary file, dest's folder is missing, or dest exists and
// failIfExists is set or dest is read-only or hidden; also when reading, writing or flushing
// fails. A failed copy leaves no temporary file behind.
bool SafeCopyFile(const std::string& source, const std::string& dest, bool failIfExists);

} // namespace kv
