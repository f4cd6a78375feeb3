// A deleted member's property folder: every file below it, read-only ones too, and its
// sub-folders, then the folder itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "framework/core/property_files.h"

namespace kv {

// Deletes every file of folder (a link is removed, never followed), making what is protected
// writable first, and with removeSubfolders each sub-folder likewise and then the sub-folder.
// False, with the reason in error, when something could not go.
bool DeleteFolderContents(const std::filesystem::path& folder, bool removeSubfolders, std::string& error);

// Renames folder, in one step, to a hidden name beside it, which aside then holds; a missing
// folder leaves aside empty and counts as done. False, with the reason in error, when the
// folder cannot be moved: it is then as it was.
bool MovePropertyFolderAside(const std::filesystem::path& folder, std::optional<std::filesystem::path>& aside,
                             std::string& error);

// The folder's contents and then the folder; a missing folder counts as removed.
bool DeletePropertyFolder(const std::filesystem::path& folder, std::string& error);

} // namespace kv
