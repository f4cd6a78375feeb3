// Whole files as text for the menu's tests, written and read back byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace kvtest {

// Creates the file's folders as needed.
void WriteTextFile(const std::filesystem::path& file, const std::string& text);
// Empty for a missing file.
std::string ReadTextFile(const std::filesystem::path& file);

} // namespace kvtest
