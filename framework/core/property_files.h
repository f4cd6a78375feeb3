// A member's files between the property folder and the working folder, where the field program
// works on a copy.
//
// The property sub-folder is GetPropertySubDir(member, subDir); the working sub-folder is
// GetUserArbejdDir + subDir (the user's own folder in per-user mode). Every answer is true on
// success; a failure is only the false answer, also for a member, sub-folder or file name that
// would lead outside its folder. A copy never overwrites a read-only destination and leaves the
// destination as it was when it fails.
#pragma once

#include <optional>
#include <string>

namespace kv {

// The member's file in its property sub-folder, and the file in the working sub-folder (suite
// paths); nothing when a name would lead outside its folder.
std::optional<std::string> PropertyFile(const std::string& member, const std::string& subDir,
                                        const std::string& fileName);
std::optional<std::string> WorkingFile(const std::string& subDir, const std::string& fileName);

bool CopyFileStr(const std::string& source, const std::string& dest, bool allowProtected);
bool FileExistsEjd(const std::string& member, const std::string& subDir, const std::string& fileName);
bool CopyEjdToArbejd(const std::string& member, const std::string& subDir, const std::string& fileName);
bool CopyArbejdToEjd(const std::string& member, const std::string& subDir, const std::string& fileName);
bool DeleteFileEjd(const std::string& member, const std::string& subDir, const std::string& fileName);

} // namespace kv
