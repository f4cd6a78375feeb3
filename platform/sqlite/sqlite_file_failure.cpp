// The Danish cause of a failed database file.
#include "platform/sqlite/sqlite_file_failure.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/file_error_reason.h"

namespace kv {

namespace {

// The errno of writing as much as a small database into the folder, 0 when that goes through: the
// reason of an I/O error whose system error SQLite no longer knows.
int ProbeWrite(const std::filesystem::path& folder) {
    std::string name = (folder / ".kv_probe_XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    const std::vector<char> bytes(64 * 1024, 0);
    int error = WriteAll(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return error;
}

} // namespace

std::string SqliteFileFailure(const SqliteError& error, const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    if (IsReadOnlyFile(folder))
        return "mappen " + folder.string() + " er skrivebeskyttet";
    switch (error.PrimaryCode()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "filen er ikke en database";
    case SQLITE_READONLY:
        return "filen er skrivebeskyttet";
    case SQLITE_FULL:
        return FileErrorReason(ENOSPC);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // SQLite's own text says "disk I/O error" for a full disk as for a failing one.
        if (error.SystemErrno() != 0)
            return FileErrorReason(error.SystemErrno());
        if (const int probe = ProbeWrite(folder); probe != 0)
            return FileErrorReason(probe);
        break;
    default:
        break;
    }
    return std::string("databasefilen kunne ikke skrives [SQLite: ") + error.what() + "]";
}

} // namespace kv
