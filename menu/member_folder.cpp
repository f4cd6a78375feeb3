// Removing a deleted member's property folder.
#include "menu/member_folder.h"

#include <unistd.h>

#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// The owner may change what is inside a folder, whatever its mode said.
void MakeWritable(const fs::path& path) {
    std::error_code ec;
    // The owner's rights are added to the mode already there, and nofollow spares the target of a
    // link. A failure is dropped here because the step that needed the rights reports its own.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

bool Remove(const fs::path& path, std::string& error) {
    std::error_code ec;
    // fs::remove also returns false when there was nothing to remove, so a path that is already
    // gone counts as removed.
    if (fs::remove(path, ec) || !fs::exists(fs::symlink_status(path, ec)))
        return true;
    MakeWritable(path);
    if (fs::remove(path, ec))
        return true;
    error = path.string() + ": " + ec.message();
    return false;
}

} // namespace

bool DeleteFolderContents(const fs::path& folder, bool removeSubfolders, std::string& error) {
    MakeWritable(folder);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path path = it->path();
        // The link test comes first because is_directory follows links: a link to a folder would
        // otherwise be entered and its target emptied.
        if (it->is_symlink(ec) || !it->is_directory(ec)) {
            if (!Remove(path, error))
                return false;
        } else if (removeSubfolders) {
            if (!DeleteFolderContents(path, true, error) || !Remove(path, error))
                return false;
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished; ec tells the two apart.
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool MovePropertyFolderAside(const fs::path& folder, std::optional<fs::path>& aside, std::string& error) {
    aside.reset();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec)))
        return true;
    // Folder 1001 in process 42 becomes .1001.slettes42. Staying under the same parent lets a
    // plain rename do the move.
    const fs::path target =
        folder.parent_path() / ("." + folder.filename().string() + ".slettes" + std::to_string(::getpid()));
    fs::rename(folder, target, ec);
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    aside = target;
    return true;
}

bool DeletePropertyFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (!fs::exists(status))
        return true;
    if (fs::is_directory(status) && !DeleteFolderContents(folder, true, error))
        return false;
    return Remove(folder, error);
}

} // namespace kv
