// The databases the synchroniser opens and copies: SQLite files named by suite paths.
#pragma once

#include <filesystem>
#include <string>

namespace kv::pocksync {

// The connect string of the database file (a suite path): the SQLite file's, with no user and no
// password; the file must exist.
std::string buildJetConnectionString(const std::string& path);

// Target replaced whole by source's bytes (through a temporary file and a rename); raises
// EInOutError when source cannot be read or target cannot be written, target then as it was.
void copyFileContents(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace kv::pocksync
