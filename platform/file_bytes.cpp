// Whole-file reads and crash-safe writes on POSIX calls.
#include "platform/file_bytes.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/platform_errors.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

[[noreturn]] void RaiseIo(const std::string& what, const fs::path& path, int code) {
    throw EInOutError(what + " " + path.string() + ": " + std::generic_category().message(code), code);
}

} // namespace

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
        if (n <= 0)
            return n < 0 ? errno : EIO;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

void ReplaceFileContents(const fs::path& target, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + std::string.
        std::string name(1, '.');
        name += target.filename().string();
        name += '.' + std::to_string(::getpid()) + '-' + std::to_string(counter++) + ".tmp";
        temp = folder / name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            RaiseIo("Cannot write", target, errno);
    }
    if (fd < 0)
        RaiseIo("Cannot write", target, EEXIST);

    int error = 0;
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0)
        error = WriteAll(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        RaiseIo("Cannot write", target, error);
    }
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : WriteAll(fd, bytes.data(), bytes.size());
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        RaiseIo("Cannot write", path, error);
}

} // namespace kv
