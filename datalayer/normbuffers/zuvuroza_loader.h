// Loading the economy program's library ZUVUROZA.DLL (ZUVUROZA.so) and binding its entries by
// name into ZuvurozaBinding(); one loader for every library of the suite that uses it.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Opens ZUVUROZA.DLL in folder and binds every entry of ZuvurozaEntryNames that it has. False,
// with the reason in error and every entry unbound, when it does not load. A library loaded
// before is unloaded first.
bool LoadZuvuroza(const std::filesystem::path& folder, std::string& error);
// Clears the entries and frees the library; nothing when none is loaded.
void UnloadZuvuroza();

} // namespace kv
