// The runtime folder and the caption files of the message layer.
#include "platform/ipc/ipc_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

WindowId FindWindowByCaption(const std::string& caption) {
    WindowId found = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RuntimeFolder(), ec)) {
        const fs::path name = entry.path().filename();
        if (name.extension() != ".caption")
            continue;
        WindowId id = 0;
        try {
            id = static_cast<WindowId>(std::stol(name.stem().string()));
        } catch (const std::exception&) {
            continue;
        }
        const auto record = ReadCaptionFile(id);
        if (!record)
            continue;
        if (!WindowExists(id)) {
            // Left by a program that ended without closing its window.
            fs::remove(entry.path(), ec);
            fs::remove(SocketPath(id), ec);
            continue;
        }
        if (record->caption == caption && (found == 0 || id < found))
            found = id;
    }
    return found;
}

} // namespace kv::ipc
