/*
 * Makes a folder or a file unwritable by means of the kernel, and reports a refusal as text. For a
 * folder, ReadOnlyBindMount runs in the forked child as the preparation of RunPreparedChild, so
 * its namespaces and mounts never touch the test process. For a file, ImmutableFile sets the inode
 * flag through SetImmutable and clears it when destroyed.
 */
#include "testing/read_only_places.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// Reads errno, so call it before anything else can change that.
std::string Failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool WriteFile(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One write for the whole text, as the id map files require; a short write counts as failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// In the child, before the program runs.
std::string ReadOnlyBindMount(const fs::path& folder) {
    // Taken before unshare: in a new user namespace without maps, these calls no longer give the
    // real ids.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return Failed("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // An unprivileged process must deny setgroups before it may write gid_map. For uid 1000
        // the map is "0 1000 1": id 0 inside is 1000 outside, for one id.
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return Failed("the user namespace's id maps");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return Failed("unshare(CLONE_NEWNS)");
    }
    // What is mounted here stays here.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failed("mount --make-rprivate /");
    // Binding the folder onto itself makes it a mount of its own, whose flags can change without
    // touching the rest of the file system.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return Failed("mount --bind " + folder.string());
    // A remount keeps the flags that lock the mount it was bound from.
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return Failed("statvfs " + folder.string());
    unsigned long keep = 0;
    // On a nosuid,nodev mount, for instance, keep becomes MS_NOSUID | MS_NODEV; a remount without
    // them would be refused in a user namespace.
    for (const auto& [statFlag, mountFlag] :
         {std::pair{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC},
          {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}})
        if ((st.f_flag & statFlag) != 0)
            keep |= mountFlag;
    // A second call is needed because the first bind ignores MS_RDONLY.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | keep, nullptr) != 0)
        return Failed("mount -o remount,bind,ro " + folder.string());
    return {};
}

bool SetImmutable(const fs::path& file, bool on, std::string& refused) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refused = Failed("open " + file.string());
        return false;
    }
    // The flags are read first so that the file's others survive the change.
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!done)
        refused = Failed("chattr " + std::string(on ? "+i " : "-i ") + file.string());
    ::close(fd);
    return done;
}

} // namespace

std::optional<ChildResult> RunChildOnReadOnlyMount(const fs::path& program, const std::vector<std::string>& arguments,
                                                   const std::vector<std::pair<std::string, std::string>>& env,
                                                   const fs::path& folder, std::string& refused) {
    ChildResult result = RunPreparedChild(program, arguments, env, &ReadOnlyBindMount, folder);
    // Only a failed preparation fills NotRun; a program that ran and exited with an error is still
    // a result.
    if (!result.NotRun.empty()) {
        refused = result.NotRun;
        return std::nullopt;
    }
    return result;
}

ImmutableFile::ImmutableFile(fs::path file) : file_(std::move(file)) {
    made_ = SetImmutable(file_, true, refused_);
}

ImmutableFile::~ImmutableFile() {
    std::string ignored;
    // A flag that was never set is not cleared.
    if (made_)
        SetImmutable(file_, false, ignored);
}

} // namespace kvtest
