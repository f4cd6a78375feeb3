// Whole-file reads and crash-safe writes on POSIX calls.
#include "platform/file_bytes.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/platform_errors.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Reads files whole, appends to them, and replaces them so that the target's name leads to either
// the old or the new contents. A replacement is written to a temporary file in the target's own
// folder, because a rename cannot cross file systems, and Commit flushes it and renames it over
// the target. Without a Commit, destruction removes it. The pid in the temporary name and a lock
// on the file tell whether its writer is alive, so that a later replacement can clear what dead
// ones left. Reads and writes on a descriptor return an errno code, 0 for success; the other
// failures raise EInOutError.
[[noreturn]] void RaiseIo(const std::string& what, const fs::path& path, int code) {
    throw EInOutError(what + " " + path.string() + ": " + std::generic_category().message(code), code);
}

// ".<target name>.<pid>-<n>.tmp": the temporary file of a replacement of target.
std::string TemporaryName(const fs::path& target, pid_t pid, unsigned n) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + std::string.
    std::string name(1, '.');
    // Target "a.dat", pid 812 and number 3 give ".a.dat.812-3.tmp". TemporaryNameOwner parses this
    // pattern, so the two must change together.
    name += target.filename().string();
    name += '.' + std::to_string(pid) + '-' + std::to_string(n) + ".tmp";
    return name;
}

// The pid in a temporary name of target, or 0 when the name is none.
pid_t TemporaryNameOwner(const std::string& name, const fs::path& target) {
    const std::string prefix = '.' + target.filename().string() + '.';
    // The 4 is the length of ".tmp"; at least one character must remain between prefix and ending.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return 0;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const std::size_t dash = middle.find('-');
    // Accepts digits, one dash, digits: "812-3" gives 812, while "-3", "812-" and "8-1-2" give 0.
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of("0123456789-") != std::string::npos || middle.find('-', dash + 1) != std::string::npos)
        return 0;
    try {
        return static_cast<pid_t>(std::stol(middle.substr(0, dash)));
    } catch (const std::exception&) {
        return 0;
    }
}

void RemoveAbandonedReplacementsIn(const fs::path& target, const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryNameOwner(name, target);
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; EPERM means
        // it runs under another user. Zero and negative pids are skipped first because kill would
        // take them as process groups.
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A writer in another pid namespace looks dead to kill but still holds its lock, so its
        // file stays. LOCK_NB gives up instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

} // namespace

void RemoveAbandonedReplacements(const fs::path& target) {
    RemoveAbandonedReplacementsIn(target, target.has_parent_path() ? target.parent_path() : fs::path("."));
}

int ReadWholeFile(const fs::path& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    // A failed read leaves no partial contents behind.
    if (error != 0)
        bytes.clear();
    return error;
}

int WriteAll(int fd, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes becomes EIO, since repeating it could loop forever.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool IsReadOnlyFile(const fs::path& path) {
    struct stat st {};
    // A missing file does not count as read-only, so new targets can be created. Only the owner's
    // write bit is tested, not the caller's rights.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

TReplacementFile::TReplacementFile(fs::path target) : target_(std::move(target)) {
    // Shared by all objects in the process, so two replacements of one target get different names.
    static std::atomic<unsigned> counter{0};
    // Every replace refuses a read-only target; a rename alone would not care.
    if (IsReadOnlyFile(target_))
        RaiseIo("Cannot write", target_, EACCES);
    // The old permissions are kept for Commit, as the rename puts a new file in the target's
    // place.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0)
        mode_ = static_cast<int>(old.st_mode & 07777);
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    RemoveAbandonedReplacementsIn(target_, folder);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = folder / TemporaryName(target_, ::getpid(), counter++);
        // O_EXCL refuses an existing name, and the loop then tries the next number; other errors
        // raise at once.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            RaiseIo("Cannot write", target_, errno);
    }
    if (fd_ < 0)
        RaiseIo("Cannot write", target_, EEXIST);
    // Held until the file is renamed or removed: the sign that its writer is still at work.
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

TReplacementFile::~TReplacementFile() {
    Abandon();
}

int TReplacementFile::Write(const void* data, std::size_t size) {
    return fd_ < 0 ? EBADF : WriteAll(fd_, data, size);
}

void TReplacementFile::Commit() {
    if (fd_ < 0)
        RaiseIo("Cannot write", target_, EBADF);
    // The first error is kept and skips the later steps, except close, which must run anyway.
    // fsync comes before the rename, or a crash could leave the target's name on incomplete data.
    int error = 0;
    if (mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    // From here Abandon does nothing, so a failure below must remove the temporary file itself.
    fd_ = -1;
    if (error == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp_.c_str());
        RaiseIo("Cannot write", target_, error);
    }
    // The rename is durable only once the folder's entry is on disk.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // The new contents are already in place, so failing to open the folder raises nothing.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void TReplacementFile::Abandon() noexcept {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
}

void ReplaceFileContents(const fs::path& target, std::string_view bytes) {
    TReplacementFile file(target);
    // Raising destroys the object, which removes the temporary file and leaves the target as it
    // was.
    if (const int error = file.Write(bytes.data(), bytes.size()); error != 0)
        RaiseIo("Cannot write", target, error);
    file.Commit();
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
    // Writes straight to the file, so a failure midway can leave part of the bytes appended.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : WriteAll(fd, bytes.data(), bytes.size());
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        RaiseIo("Cannot write", path, error);
}

} // namespace kv
