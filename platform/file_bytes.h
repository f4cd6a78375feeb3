// Whole files as bytes: the reads and the crash-safe writes that ini files, seals and logs share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// Reads the whole file into bytes; 0, or the errno of the failure (bytes is then empty).
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes all of data to fd, retrying after interruptions; 0, or the errno of the failure.
int WriteAll(int fd, const void* data, std::size_t size);

// Replaces target's content by writing a new file beside it and renaming it over target, so a
// reader sees the old file or the new one, never a part. Permissions of an existing target are
// kept. Raises EInOutError (code = errno) and leaves target untouched on failure.
void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

// Appends bytes to the file (created when missing) in one write; raises EInOutError on failure.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace kv
