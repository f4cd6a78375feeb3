/*
 * Lets one process at a time work with the menu database's backup file, using a marker file held
 * under an flock lock. Take locks the marker and reads into left_ what an earlier run left there;
 * SetStage then overwrites it with process number, stage and user. The destructor removes the
 * marker unless keep_ is set, so a run that ends without its destructor leaves its last stage for
 * the next Take to find.
 */
#include "framework/core/menu_backup_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "datalayer/general/file_helpers.h"
#include "framework/core/suite_config.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr std::size_t MarkerWidth = 64;

// ReadLeft compares against these same words, so changing one makes markers already on disk
// unreadable to it.
const char* StageWord(TMenuBackupRun::TStage stage) {
    switch (stage) {
    case TMenuBackupRun::TStage::Started:
        return "begyndt";
    case TMenuBackupRun::TStage::Changing:
        return "aendrer";
    case TMenuBackupRun::TStage::Done:
        return "afsluttet";
    }
    return "";
}

// "<pid> <stage> <user>"; nothing for an empty or unreadable marker (a run that had only begun to
// write it had changed nothing).
std::optional<TMenuBackupRun::TLeft> ReadLeft(int fd) {
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return std::nullopt;
    std::istringstream in(std::string(buffer, static_cast<std::size_t>(n)));
    TMenuBackupRun::TLeft left;
    std::string stage;
    if (!(in >> left.pid >> stage))
        return std::nullopt;
    in >> left.user;
    // "123 aendrer KB" gives pid 123, stage Changing and user KB; an unknown stage word gives
    // nothing.
    for (const auto s : {TMenuBackupRun::TStage::Started, TMenuBackupRun::TStage::Changing,
                         TMenuBackupRun::TStage::Done})
        if (stage == StageWord(s)) {
            left.stage = s;
            return left;
        }
    return std::nullopt;
}

// A file that is already gone counts as removed.
bool RemoveFile(const std::string& file) {
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

} // namespace

std::string MenuBackupFile() {
    return ResolvePath(GetArbejdDir() + "menu/menubak.mdb").string();
}

bool PutMenuBackupBack(const std::string& backup, const std::string& database) {
    // The backup is deleted only after the copy succeeded; a failed copy leaves it in place.
    return SafeCopyFile(backup, database, false) && RemoveFile(backup);
}

std::unique_ptr<TMenuBackupRun> TMenuBackupRun::Take(const std::string& backup, const std::string& user,
                                                     std::string& why) {
    const std::string marker = MarkerOf(backup);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(marker).parent_path(), ec);
    // The marker another process removed while this one opened it is no marker: taken again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(marker.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = "Kørslens mærke " + marker + " kan ikke laves: " + std::strerror(errno);
            return nullptr;
        }
        // LOCK_NB makes a held lock fail at once instead of waiting for the other run to end.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            why = "En anden kørsel arbejder på menudatabasen med bakfilen " + backup + ".";
            return nullptr;
        }
        // The lock belongs to the opened file, not to its name. If the holder unlinks the marker
        // between our open and flock, we lock a nameless file while another process can create and
        // lock a new one, so device and inode must match.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(marker.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            // From here the run owns fd, and its destructor closes it.
            std::unique_ptr<TMenuBackupRun> run(new TMenuBackupRun(marker, fd, user));
            // Must be read before the first SetStage, which overwrites the line.
            run->left_ = ReadLeft(fd);
            return run;
        }
        ::close(fd);
    }
    why = "Kørslens mærke " + marker + " kan ikke tages.";
    return nullptr;
}

TMenuBackupRun::TMenuBackupRun(std::string marker, int fd, std::string user)
    : marker_(std::move(marker)), fd_(fd), user_(std::move(user)) {}

TMenuBackupRun::~TMenuBackupRun() {
    // Removed while still held, so that no other process takes the file as it goes.
    if (!keep_)
        ::unlink(marker_.c_str());
    ::close(fd_);
}

bool TMenuBackupRun::SetStage(TStage stage) {
    // One line of one width, written over the last in place: the marker never goes empty between.
    std::string text = std::to_string(static_cast<long>(::getpid())) + " " + StageWord(stage) + " " + user_;
    // Padded to 63 characters plus the newline, so a short line fully covers a longer earlier one;
    // longer text is not cut.
    text.resize(std::max<std::size_t>(text.size(), MarkerWidth - 1), ' ');
    text += '\n';
    // True only when the whole line was written and fsync succeeded.
    return ::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) && ::fsync(fd_) == 0;
}

} // namespace kv
