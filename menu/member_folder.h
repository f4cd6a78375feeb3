// A deleted member's property folder: every file below it, read-only ones too, and its
// sub-folders, then the folder itself.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The member number may name a property folder: not empty, no separator, not "." or "..".
bool SafeMemberFolderName(const std::string& memberNo);

// Deletes every file of folder (a link is removed, never followed), making what is protected
// writable first, and with removeSubfolders each sub-folder likewise and then the sub-folder.
// False, with the reason in error, when something could not go.
bool DeleteFolderContents(const std::filesystem::path& folder, bool removeSubfolders, std::string& error);

// The folder's contents and then the folder; a missing folder counts as removed.
bool DeletePropertyFolder(const std::filesystem::path& folder, std::string& error);

} // namespace kv
