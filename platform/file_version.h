// The version texts a program file carries, read from its bytes without loading it.
//
// A program or library built with the CMake function kv_file_version holds an ELF section
// ".kvversion" of "key=value" lines (FileVersion, NormVers, EjdVers, Comments), UTF-8 text.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The value of key in the file's version section. A file that is missing, is no ELF file, is cut
// short or has no such section or key answers false, with "0.0.0.0" for FileVersion and an empty
// text for any other key. Never raises.
bool ReadFileVersion(const std::filesystem::path& file, const std::string& key, std::string& value);

// The file's FileVersion: "0.0.0.0" and false when it has none.
bool GetFileVersionText(const std::filesystem::path& file, std::string& version);

// The running program's own FileVersion; "0.0.0.0" when it has none.
std::string ProgramVersion();

} // namespace kv
