// RAPI.so: the remote file API of the desktop synchronisation software on a device-root folder.
//
// The eight entries keep their Win32 meaning: UTF-16 names of at most 509 characters, an invalid
// handle of -1, 0xFFFFFFFF from CeGetFileSize on failure, and the sharing rules of CreateFile
// between the handles open at once. Nothing works before CeRapiInit has succeeded or while the
// handheld is undocked. A file created or written appends "create <name>" to the root's journal
// when its handle is closed, so the line stands for the whole file; a delete appends
// "delete <name>". CeRapiInit and CeRapiUninit append "init" and "uninit" to the root's ".links".
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/handheld_abi.h"
#include "tools/handheld_device/device_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

// C linkage keeps the names unmangled, so that a lookup by the plain name finds them, and the
// visibility exports them even from a build that hides symbols by default.
#define KV_RAPI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kv::device;
namespace fs = std::filesystem;

namespace {

// One open handle. The access and share modes are kept because every later open of the same file
// is judged against them, and reads and writes are checked against the access.
struct OpenFile {
    int fd = -1;
    fs::path path;
    std::string name; // as the caller wrote it, UTF-8, for the journal
    DWORD access = 0;
    DWORD share = 0;
};

// The state shared by the eight entries. Each entry holds the mutex for its whole run, and the
// helpers that take a Device rely on that and do not lock themselves. Handles are numbers looked
// up in the map, not pointers, so an unknown or closed one is simply not found.
struct Device {
    std::mutex mutex;
    int initCount = 0;
    std::map<std::uintptr_t, OpenFile> files;
    std::uintptr_t nextHandle = 0x100;
};

Device& TheDevice() {
    static Device device;
    return device;
}

// The root while the link is up: initialised and docked.
std::optional<fs::path> LinkedRoot(const Device& device) {
    if (device.initCount == 0)
        return std::nullopt;
    // Asked again on every call, so undocking stops the handles already open as well as new ones.
    fs::path root = kv::handheld::DeviceRoot();
    if (!kv::handheld::Docked(root))
        return std::nullopt;
    return root;
}

std::optional<std::string> NameText(const WCHAR* name) {
    if (name == nullptr)
        return std::nullopt;
    std::size_t length = 0;
    while (name[length] != 0) {
        // Counted before it is compared: 509 characters pass and the 510th refuses the name, so a
        // text without a terminator is read no further than that.
        if (++length > static_cast<std::size_t>(MaxDeviceNameLength))
            return std::nullopt;
    }
    return kv::Utf16ToUtf8(std::u16string_view(name, length));
}

// The pointer is good only while the caller holds the mutex and the entry stays in the map.
OpenFile* Find(Device& device, HANDLE handle) {
    const auto it = device.files.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == device.files.end() ? nullptr : &it->second;
}

// Compares the files themselves, not their paths, so two names linked to one file count as the
// same. A path that cannot be examined gives false, which lets a new file pass the sharing test.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// CreateFile's rule: every handle open on the file must allow the new access, and the new share
// mode must allow what each of them does.
bool SharingAllows(const Device& device, const fs::path& path, DWORD access, DWORD share) {
    for (const auto& [handle, open] : device.files) {
        if (!SameFile(open.path, path))
            continue;
        // The first two tests hold the new access against the earlier share mode, the last two the
        // earlier access against the new share mode. With a writer open that shares reading, a
        // reader that also shares only reading passes the first test and fails the last.
        if ((access & GenericRead) && !(open.share & FileShareRead))
            return false;
        if ((access & GenericWrite) && !(open.share & FileShareWrite))
            return false;
        if ((open.access & GenericRead) && !(share & FileShareRead))
            return false;
        if ((open.access & GenericWrite) && !(share & FileShareWrite))
            return false;
    }
    return true;
}

// Used for deletion, which an open handle blocks whatever its share mode.
bool OpenOnAnyHandle(const Device& device, const fs::path& path) {
    for (const auto& [handle, open] : device.files) {
        if (SameFile(open.path, path))
            return true;
    }
    return false;
}

// Gives nothing when neither reading nor writing is asked for, when the disposition does not fit
// whether the file exists, or when it is unknown.
std::optional<int> OpenFlags(DWORD access, DWORD creation, bool exists) {
    int flags = O_CLOEXEC;
    if ((access & GenericRead) && (access & GenericWrite))
        flags |= O_RDWR;
    else if (access & GenericWrite)
        flags |= O_WRONLY;
    else if (access & GenericRead)
        flags |= O_RDONLY;
    else
        return std::nullopt;
    switch (creation) {
    case CreateNew:
        // O_EXCL lets the open itself fail if another process creates the file after exists was
        // determined.
        return exists ? std::nullopt : std::optional<int>(flags | O_CREAT | O_EXCL);
    case CreateAlways:
        return flags | O_CREAT | O_TRUNC;
    case OpenExisting:
        return exists ? std::optional<int>(flags) : std::nullopt;
    case OpenAlways:
        return flags | O_CREAT;
    case TruncateExisting:
        return exists && (access & GenericWrite) ? std::optional<int>(flags | O_TRUNC) : std::nullopt;
    default:
        return std::nullopt;
    }
}

HANDLE CreateFileOnDevice(const WCHAR* fileName, DWORD access, DWORD share, DWORD creation) {
    Device& device = TheDevice();
    // Held from the sharing test until the handle is in the map; otherwise two threads could both
    // pass the test for the same file.
    std::lock_guard lock(device.mutex);
    const auto root = LinkedRoot(device);
    const auto name = NameText(fileName);
    if (!root || !name)
        return InvalidHandle();
    const auto path = kv::handheld::DeviceFilePath(*root, *name);
    if (!path)
        return InvalidHandle();
    std::error_code ec;
    const auto status = fs::status(*path, ec);
    const bool exists = fs::exists(status);
    // A folder is refused here, as open would accept one for reading.
    if (exists && !fs::is_regular_file(status))
        return InvalidHandle();
    // Read-only by its mode bits, also for root, whose access ignores them.
    if (exists && (access & GenericWrite) && kv::IsReadOnlyFile(*path))
        return InvalidHandle();
    const auto flags = OpenFlags(access, creation, exists);
    // Sharing must be settled before open, because O_TRUNC would already have emptied a file that
    // another handle is using.
    if (!flags || !SharingAllows(device, *path, access, share))
        return InvalidHandle();
    const int fd = ::open(path->c_str(), *flags, 0644);
    if (fd < 0)
        return InvalidHandle();
    // Values only count up, so a handle that was closed does not come to mean another file.
    const std::uintptr_t handle = device.nextHandle++;
    device.files[handle] = OpenFile{fd, *path, *name, access, share};
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

KV_RAPI_EXPORT HRESULT CeRapiInit() {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        const fs::path root = kv::handheld::DeviceRoot();
        if (!kv::handheld::Docked(root))
            return E_Fail;
        // Counted, so each successful call needs its own CeRapiUninit before the link goes down. A
        // failed call leaves the count alone.
        ++device.initCount;
        kv::handheld::AppendLinkEvent(root, "init");
        return S_Ok;
    } catch (...) {
        return E_Fail;
    }
}

KV_RAPI_EXPORT HRESULT CeRapiUninit() {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        if (device.initCount == 0)
            return E_Fail;
        --device.initCount;
        // The count falls even when the handheld is undocked; only the event line is left out
        // then.
        if (const fs::path root = kv::handheld::DeviceRoot(); kv::handheld::Docked(root))
            kv::handheld::AppendLinkEvent(root, "uninit");
        return S_Ok;
    } catch (...) {
        return E_Fail;
    }
}

// The unnamed parameters, among them the flags and the template handle, have no effect. As in the
// other entries, an exception becomes the failure value, since it must not pass into a caller
// using the C interface.
KV_RAPI_EXPORT HANDLE CeCreateFile(const WCHAR* fileName, DWORD desiredAccess, DWORD shareMode, void*,
                                   DWORD creationDisposition, DWORD, HANDLE) {
    try {
        return CreateFileOnDevice(fileName, desiredAccess, shareMode, creationDisposition);
    } catch (...) {
        return InvalidHandle();
    }
}

KV_RAPI_EXPORT BOOL CeReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void*) {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        // Cleared before any test, so a refused call reports 0 bytes rather than the caller's old
        // value.
        if (bytesRead != nullptr)
            *bytesRead = 0;
        OpenFile* open = Find(device, file);
        if (open == nullptr || !(open->access & GenericRead) || !LinkedRoot(device) ||
            (buffer == nullptr && bytesToRead > 0))
            return 0;
        DWORD done = 0;
        // One read may give less than asked for, so it is repeated until the buffer is full or the
        // file ends. The end is a success with a smaller count: asking for 4096 bytes of a 5-byte
        // file returns 1 and a count of 5.
        while (done < bytesToRead) {
            const ssize_t n = ::read(open->fd, static_cast<char*>(buffer) + done, bytesToRead - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return 0;
            if (n == 0)
                break;
            done += static_cast<DWORD>(n);
        }
        if (bytesRead != nullptr)
            *bytesRead = done;
        return 1;
    } catch (...) {
        return 0;
    }
}

KV_RAPI_EXPORT BOOL CeWriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
                                void*) {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        OpenFile* open = Find(device, file);
        if (open == nullptr || !(open->access & GenericWrite) || !LinkedRoot(device) ||
            (buffer == nullptr && bytesToWrite > 0))
            return 0;
        DWORD done = 0;
        while (done < bytesToWrite) {
            const ssize_t n = ::write(open->fd, static_cast<const char*>(buffer) + done, bytesToWrite - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // a full device: what went before stays counted
            done += static_cast<DWORD>(n);
        }
        if (bytesWritten != nullptr)
            *bytesWritten = done;
        // A partial write is a failure, but the count tells how much reached the file.
        return done == bytesToWrite ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

KV_RAPI_EXPORT BOOL CeCloseHandle(HANDLE object) {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        const auto it = device.files.find(reinterpret_cast<std::uintptr_t>(object));
        // The link is not tested here, so a handle can be given back after undocking.
        if (it == device.files.end())
            return 0;
        // Taken out of the map before closing, so the handle is gone even if close reports an
        // error.
        const OpenFile open = std::move(it->second);
        device.files.erase(it);
        const bool closed = ::close(open.fd) == 0;
        // Decided by the access, not by the bytes written: a file opened for writing and closed
        // untouched gets its line too.
        if (open.access & GenericWrite)
            kv::handheld::AppendJournal(kv::handheld::DeviceRoot(), "create", open.name);
        return closed ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

KV_RAPI_EXPORT BOOL CeDeleteFile(const WCHAR* fileName) {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        const auto root = LinkedRoot(device);
        const auto name = NameText(fileName);
        if (!root || !name)
            return 0;
        const auto path = kv::handheld::DeviceFilePath(*root, *name);
        std::error_code ec;
        // The path is tested first because the later conditions use it. The read-only test is
        // needed since Linux lets a file be removed whatever its own mode, if its folder is
        // writable.
        if (!path || !fs::is_regular_file(*path, ec) || OpenOnAnyHandle(device, *path) ||
            kv::IsReadOnlyFile(*path))
            return 0;
        if (!fs::remove(*path, ec))
            return 0;
        kv::handheld::AppendJournal(*root, "delete", *name);
        return 1;
    } catch (...) {
        return 0;
    }
}

KV_RAPI_EXPORT DWORD CeGetFileSize(HANDLE file, DWORD* fileSizeHigh) {
    try {
        Device& device = TheDevice();
        std::lock_guard lock(device.mutex);
        OpenFile* open = Find(device, file);
        struct stat st {};
        if (open == nullptr || !LinkedRoot(device) || ::fstat(open->fd, &st) != 0)
            return InvalidFileSize;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        // The size is split into two halves: 4294967301 bytes give a high half of 1 and a low half
        // of 5.
        if (fileSizeHigh != nullptr)
            *fileSizeHigh = static_cast<DWORD>(size >> 32);
        return static_cast<DWORD>(size);
    } catch (...) {
        return InvalidFileSize;
    }
}
