// Folder locks through flock.
#include "platform/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/platform_errors.h"

namespace kv {

std::unique_ptr<FolderLock> FolderLock::TryAcquire(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    // The error is not looked at here: a folder that could not be made lets the open below fail,
    // which raises with its errno.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / name;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        throw EInOutError("Låsefilen " + file.string() + " kan ikke oprettes: " + std::strerror(err), err);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            return nullptr;
        }
        throw EInOutError("Låsefilen " + file.string() + " kan ikke låses: " + std::strerror(err), err);
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing the descriptor releases the flock. O_CLOEXEC keeps programs started by this one from
// inheriting it and holding the lock on.
FolderLock::~FolderLock() { ::close(fd_); }

} // namespace kv
