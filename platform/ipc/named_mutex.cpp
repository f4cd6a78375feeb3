// Named mutexes as flocks on lock files in the runtime folder.
#include "platform/ipc/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ipc/ipc_folder.h"
#include "platform/platform_errors.h"

namespace kv::ipc {

namespace {

bool IsPlainName(const std::string& name) {
    // The limit of 200 leaves room for ".lock" within the usual 255 bytes of a file name. The loop
    // below lets no slash through, so the name cannot lead out of the runtime folder.
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    for (const unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

} // namespace

NamedMutex::NamedMutex(const std::string& name) {
    if (!IsPlainName(name))
        throw EInOutError("Ugyldigt navn på en lås: " + name, EINVAL);
    const auto path = RuntimeFolder() / (name + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw EInOutError("Låsen " + path.string() + " kan ikke åbnes", errno);
}

NamedMutex::~NamedMutex() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

bool NamedMutex::TryLock() {
    if (held_)
        return true;
    int r;
    do {
        // The lock belongs to this opening of the file, so two objects with the same name exclude
        // each other even within one process. LOCK_NB fails at once when another holds it; a call
        // cut short by a signal is repeated.
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    held_ = r == 0;
    return held_;
}

void NamedMutex::Unlock() {
    if (held_)
        ::flock(fd_, LOCK_UN);
    held_ = false;
}

} // namespace kv::ipc
