// The property-file helpers.
#include "framework/core/property_files.h"

#include "framework/core/member_folder_name.h"

#include <filesystem>
#include <optional>

#include "datalayer/general/file_helpers.h"
#include "framework/core/suite_config.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// The file in a folder (suite paths), or nothing when the name would lead outside it.
std::optional<std::string> FileIn(const std::string& folder, const std::string& fileName) {
    // The check needs the native form of the folder, while the answer stays a suite path. The two
    // parts are simply joined, so folder has to end with a separator already.
    if (!PathInside(NativePath(folder), fileName))
        return std::nullopt;
    return folder + fileName;
}

} // namespace

std::optional<std::string> PropertyFile(const std::string& member, const std::string& subDir,
                                        const std::string& fileName) {
    // GetPropertySubDir raises when member or subDir would lead outside the properties' folder;
    // callers here get an empty answer in its place.
    try {
        return FileIn(GetPropertySubDir(member, subDir), fileName);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> WorkingFile(const std::string& subDir, const std::string& fileName) {
    const std::string folder = GetUserArbejdDir();
    // An empty folder is refused first, since joining it would give a path that no longer starts
    // in the working folder. subDir is checked here and fileName in FileIn, against the longer
    // folder: "mark" passes here, and "../markdb.mdb" is then stopped there.
    if (folder.empty() || !PathInside(NativePath(folder), subDir))
        return std::nullopt;
    return FileIn(folder + subDir + "/", fileName);
}

bool CopyFileStr(const std::string& source, const std::string& dest, bool allowProtected) {
    // Protected destinations are never overwritten here, whatever the caller allows.
    (void)allowProtected;
    return SafeCopyFile(source, dest, false);
}

bool FileExistsEjd(const std::string& member, const std::string& subDir, const std::string& fileName) {
    const auto file = PropertyFile(member, subDir, fileName);
    return file && FileExists(*file);
}

bool CopyEjdToArbejd(const std::string& member, const std::string& subDir, const std::string& fileName) {
    const auto from = PropertyFile(member, subDir, fileName);
    const auto to = WorkingFile(subDir, fileName);
    // Both paths must be found before anything is copied, so a refused name on either side leaves
    // the disk untouched.
    return from && to && CopyFileStr(*from, *to, false);
}

bool CopyArbejdToEjd(const std::string& member, const std::string& subDir, const std::string& fileName) {
    const auto from = WorkingFile(subDir, fileName);
    const auto to = PropertyFile(member, subDir, fileName);
    return from && to && CopyFileStr(*from, *to, false);
}

bool DeleteFileEjd(const std::string& member, const std::string& subDir, const std::string& fileName) {
    const auto file = PropertyFile(member, subDir, fileName);
    if (!file)
        return false;
    std::error_code ec;
    const std::filesystem::path path = ResolvePath(*file);
    // The test for a regular file comes first because remove would also delete an empty directory.
    // With ec passed, errors are reported as false and not thrown.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::remove(path, ec);
}

} // namespace kv
