// The runtime folder and the caption files of the message layer.
#include "platform/ipc/ipc_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv::ipc {

namespace fs = std::filesystem;

namespace {

void EnsurePrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EInOutError("Mappen " + folder.string() + " kan ikke oprettes", errno);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        throw EInOutError("Mappen " + folder.string() + " kan ikke læses", errno);
    // Another user's folder, a link or a folder others may enter would let them pose as a window.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw EInOutError("Mappen " + folder.string() + " tilhører en anden bruger eller er åben for andre",
                          EACCES);
}

} // namespace

fs::path RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path base;
    if (runtime != nullptr && *runtime != '\0') {
        base = runtime;
    } else {
        base = fs::temp_directory_path() / ("korvane-" + std::to_string(::getuid()));
        EnsurePrivateFolder(base);
    }
    fs::path folder = base / "korvane";
    EnsurePrivateFolder(folder);
    return folder;
}

std::optional<uint64_t> ProcessStartTime(int pid) {
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold blanks and parentheses: count from the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    char state = 0;
    fields >> state;
    if (state == 'Z' || state == 'X') // exited, not yet reaped: no window any more
        return std::nullopt;
    // Fields 4 to 21 come before the start time.
    for (int i = 4; i <= 21 && fields >> field; ++i) {
    }
    uint64_t start = 0;
    if (!(fields >> start))
        return std::nullopt;
    return start;
}

fs::path SocketPath(WindowId id) {
    return RuntimeFolder() / (std::to_string(id) + ".sock");
}

fs::path CaptionPath(WindowId id) {
    return RuntimeFolder() / (std::to_string(id) + ".caption");
}

void WriteCaptionFile(WindowId id, const CaptionRecord& record) {
    std::string bytes =
        std::to_string(record.pid) + " " + std::to_string(record.startTime) + "\n" + record.caption;
    ReplaceFileContents(CaptionPath(id), bytes);
}

std::optional<CaptionRecord> ReadCaptionFile(WindowId id) {
    std::string bytes;
    if (ReadWholeFile(CaptionPath(id), bytes) != 0)
        return std::nullopt;
    const auto eol = bytes.find('\n');
    if (eol == std::string::npos)
        return std::nullopt;
    std::istringstream head(bytes.substr(0, eol));
    CaptionRecord record;
    if (!(head >> record.pid >> record.startTime))
        return std::nullopt;
    record.caption = bytes.substr(eol + 1);
    return record;
}

bool WindowExists(WindowId id) {
    if (id <= 0)
        return false;
    const auto record = ReadCaptionFile(id);
    if (!record)
        return false;
    const auto start = ProcessStartTime(record->pid);
    return start && *start == record->startTime;
}

namespace {

// The window ids of the caption files in the folder.
std::vector<WindowId> CaptionIds() {
    std::vector<WindowId> ids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RuntimeFolder(), ec)) {
        const fs::path name = entry.path().filename();
        if (name.extension() != ".caption")
            continue;
        try {
            ids.push_back(static_cast<WindowId>(std::stol(name.stem().string())));
        } catch (const std::exception&) {
        }
    }
    return ids;
}

// The process listening on the window's socket; 0 when nobody listens there.
int ListeningPid(WindowId id) {
    const std::string path = SocketPath(id).string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return 0;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    ::close(fd);
    return ok ? cred.pid : 0;
}

} // namespace

void RemoveDeadWindowFiles() {
    std::error_code ec;
    for (const WindowId id : CaptionIds())
        if (ReadCaptionFile(id) && !WindowExists(id)) {
            // Left by a program that ended without closing its window.
            fs::remove(CaptionPath(id), ec);
            fs::remove(SocketPath(id), ec);
        }
}

WindowId FindWindowByCaption(const std::string& caption) {
    RemoveDeadWindowFiles();
    WindowId found = 0;
    for (const WindowId id : CaptionIds()) {
        const auto record = ReadCaptionFile(id);
        if (!record || record->caption != caption || (found != 0 && id > found))
            continue;
        // Any live program could write a caption file; the window is the one whose process
        // listens on its socket.
        if (WindowExists(id) && ListeningPid(id) == record->pid)
            found = id;
    }
    return found;
}

} // namespace kv::ipc
