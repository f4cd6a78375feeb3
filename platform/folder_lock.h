// An exclusive lock that one process holds on a folder (an flock on a lock file in it), so that
// a second copy of a program working in the same folder can see it and stop.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kv {

class FolderLock {
public:
    // Creates the folder when missing and takes the lock on <folder>/<name>. Null when another
    // process holds it; raises EInOutError when the folder or lock file cannot be made.
    static std::unique_ptr<FolderLock> TryAcquire(const std::filesystem::path& folder, const std::string& name);
    // Releases the lock; the lock file stays (removing it could race with a new holder).
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace kv
