// A named mutex shared by the suite's programs of one user: an flock on <name>.lock in the
// runtime folder, released by the kernel when its holder ends, however it ends.
#pragma once

#include <string>

namespace kv::ipc {

class NamedMutex {
public:
    // The name is one file name: letters, digits and "_-." only, not starting with ".". Raises
    // kv::EInOutError (EINVAL) for any other name, or when the lock file cannot be opened.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when this object holds the mutex now (also when it held it already).
    bool TryLock();
    void Unlock();
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace kv::ipc
