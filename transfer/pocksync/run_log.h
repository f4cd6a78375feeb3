// The synchroniser's run log log.txt: this run's lines above the older ones, at most 2000 lines,
// Windows-1252 with CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::pocksync {

inline constexpr std::size_t RunLogMaxLines = 2000;

// newestFirst: this run's lines (UTF-8), newest first. False with the reason when the file cannot
// be replaced; the old file then stays as it was.
bool WriteRunLog(const std::filesystem::path& file, const std::vector<std::string>& newestFirst,
                 std::string& error);

} // namespace kv::pocksync
