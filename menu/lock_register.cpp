// The lock register on the menu database, and its daily lock log shared by every workstation.
#include "menu/lock_register.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Grants and releases locks as rows of MENUDB_ADGANG and notes them in a shared CSV log. The
// constructor of TAdgang normalises the key into row_; each Laas method turns it into a condition
// for UdfoerLaas, which reads, inserts and reads again, and answers true for a refusal. Releases
// go through SletEenLaas or DeleteRow. Two process-wide variables are shared: signOnLockTime, the
// time limit for the clean-up, and lockLogFile, whose empty value switches the log off.
// InitLaaseLog must therefore run before a log line can be written.
TTimeStampRec signOnLockTime = MissingTimestamp;
std::string lockLogFile;

std::string Field(const char* text) {
    return std::string(text);
}

// The same on every workstation that shares the file, whatever its locale: "27-12-2026 07:52:29".
std::string LockLogTime(const TTimeStampRec& t) {
    return Format("%.2d-%.2d-%.4d %.2d:%.2d:%.2d", {t.day, t.month, t.year, t.hour, t.minute, t.second});
}

// size includes the closing zero, so at most size - 1 bytes are kept. Trimming comes before the
// cut, so leading blanks take no room: " 12345678abcd" in a field of nine bytes becomes
// "12345678". Clearing the whole field first both ends the text and leaves no old bytes behind it.
void CopyCut(char* dest, std::size_t size, std::string_view text) {
    std::string value(text);
    TrimBlanks(value);
    value = AnsiUpperCase1252(value);
    if (value.size() > size - 1)
        value.resize(size - 1);
    std::memset(dest, 0, size);
    std::memcpy(dest, value.data(), value.size());
}

void MenuLog(const std::string& text) {
    TSuiteConfig& config = SuiteConfig();
    if (config.IsMenuLogOn())
        config.WriteMenuLog(text);
}

std::string Describe(const char* what, const TLockRow& row) {
    return std::string(what) + " FAG = " + std::to_string(row.ADG_FAG) + ", BRUGER = " + Field(row.ADG_BRUGER) +
           ", EMNE = " + Field(row.ADG_EMNE) + ", ID = " + Field(row.ADG_ID);
}

// An exclusive lock on the open file, waited for a fraction of a second at most.
bool LockBriefly(int fd) {
    // Fifty tries with 5 ms between them hold up the caller for about a quarter of a second, after
    // which the line is given up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        // Only a lock held elsewhere or an interrupting signal is worth another try; any other
        // error would not go away by waiting.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool AppendLine(const std::string& file, const std::string& line, bool create) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0664);
    if (fd < 0)
        return false;
    bool written = false;
    if (LockBriefly(fd)) {
        // Text and line ending go out in one write under the lock, so lines of different
        // workstations do not mix.
        const std::string bytes = line + "\r\n";
        written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return written;
}

std::string ProgramPath() {
    char buffer[4096];
    // readlink adds no closing zero, so the text is built from the returned length. On failure the
    // path is empty and so is the last column of the log.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

TAdgang::TAdgang(ODBCdbCl& menuDb, TLockMode mode, int32_t fag, char emne, std::string_view id,
                 std::string_view bruger, std::string_view type, const TTimeStampRec& opTid)
    : db_(menuDb), mode_(mode) {
    row_.ADG_FAG = fag;
    row_.ADG_EMNE[0] = emne;
    CopyCut(row_.ADG_ID, sizeof row_.ADG_ID, id);
    CopyCut(row_.ADG_BRUGER, sizeof row_.ADG_BRUGER, bruger);
    // The type is cut but, unlike id and user, neither trimmed nor upper-cased. Its closing zero
    // comes from row_ being zeroed at the start.
    const std::size_t n = std::min(type.size(), sizeof row_.ADG_TYPE - 1);
    std::memcpy(row_.ADG_TYPE, type.data(), n);
    row_.ADG_OPTID = opTid;
}

// An empty text also matches a NULL column.
std::string TAdgang::TextTerm(const char* column, const char* value) const {
    if (*value == 0)
        return db_.IsAccess() ? std::string(column) + " = ''" : "COALESCE(" + std::string(column) + ",'') = ''";
    // The row holds Windows-1252 bytes while the statement text is UTF-8, so the value is
    // converted before it is quoted.
    return std::string(column) + " = " + SQLQuote(Cp1252ToUtf8(value));
}

// For module 3, subject E and id 1234 the condition is (ADG_FAG = 3 AND ADG_EMNE = 'E' AND ADG_ID
// = '1234') OR ADG_EMNE = 'D'. The user is not part of it, so the user's own identical row refuses
// too.
bool TAdgang::LaasFag() {
    return UdfoerLaas("(ADG_FAG = " + std::to_string(row_.ADG_FAG) + " AND " + TextTerm("ADG_EMNE", row_.ADG_EMNE) +
                      " AND " + TextTerm("ADG_ID", row_.ADG_ID) + ") OR ADG_EMNE = 'D'");
}

bool TAdgang::LaasEjendom() {
    return UdfoerLaas(TextTerm("ADG_ID", row_.ADG_ID));
}

bool TAdgang::LaasDatabase() {
    return UdfoerLaas("NOT (ADG_FAG = " + std::to_string(row_.ADG_FAG) + " AND ADG_EMNE = 'B' AND " + OwnUserTerm() +
                      ")");
}

// The codes are those of ODBC: 0 and 1 are success, 100 is the end of the data. True means the set
// was read to its end; after false, rows may hold just a part of it, so callers test the result
// before they look at rows.
bool TAdgang::ReadRows(const std::string& condition, std::vector<TLockRow>& rows) {
    rows.clear();
    ODBCSTMT stmt(db_);
    if (!stmt.Succeeded())
        return false;
    TLockRow rec{};
    RETCODE rc = stmt.SQLSelect(MENUDB_ADGANG, &rec, " WHERE " + condition);
    while (rc == 0 || rc == 1) {
        rows.push_back(rec);
        rc = stmt.SQLFetch();
    }
    return rc == 100;
}

bool TAdgang::Insert() {
    ODBCSTMT stmt(db_);
    if (!stmt.Succeeded())
        return false;
    // The insert gets a copy, so row_ keeps the key that later reads and the release depend on.
    TLockRow rec = row_;
    const RETCODE rc = stmt.SQLInsert(MENUDB_ADGANG, &rec);
    return rc == 0 || rc == 1;
}

bool TAdgang::DeleteRow(const TLockRow& row) {
    ODBCSTMT stmt(db_);
    if (!stmt.Succeeded())
        return false;
    const RETCODE rc = stmt.SQLDelete(MENUDB_ADGANG, &row);
    // A delete that hits no row counts as a failure here, unlike in SletEenLaas.
    return (rc == 0 || rc == 1) && stmt.RowsChanged() != 0;
}

// Reading before the insert finds locks already held; reading after it finds one taken in between.
// If two workstations both find nothing and both insert before either reads again, each sees two
// rows, and both withdraw and are refused.
bool TAdgang::UdfoerLaas(const std::string& condition) {
    if (!mode_.multiUser)
        return false;
    std::vector<TLockRow> rows;
    // A register that cannot be read refuses, as does one that holds a conflicting row.
    bool refused = !ReadRows(condition, rows) || !rows.empty();
    if (refused && mode_.perUser) {
        SletLaas(); // the user's own identical row, left by an earlier run
        // SletLaas removes rows of this user only, so a conflicting row of somebody else still
        // refuses after the second read.
        refused = !ReadRows(condition, rows) || !rows.empty();
    }
    if (refused)
        return true;
    MenuLog(Describe("Låser", row_));
    // The line is written before the insert, so a logged lock may still have been refused.
    SkrivLaaseLog(row_);
    // A refused insert is a refused lock.
    if (!Insert())
        return true;
    // One row is expected: the one just inserted, which fits its own condition.
    if (!ReadRows(condition, rows) || rows.size() > 1) {
        SletLaas(); // someone else locked at the same moment
        return true;
    }
    if (row_.ADG_FAG == MenuLockModule)
        CleanUpLeftovers();
    return false;
}

// The user's rows of modules that were left behind before this sign-on.
void TAdgang::CleanUpLeftovers() {
    std::vector<TLockRow> rows;
    // The time is fetched once and kept until ResetLaaseLog, so later menu locks clean up against
    // the same limit.
    if (IsMissingTimestamp(signOnLockTime)) {
        if (ReadRows("ADG_FAG = " + std::to_string(MenuLockModule) + " AND " + OwnUserTerm(), rows) &&
            !rows.empty())
            signOnLockTime = rows.front().ADG_OPTID;
    }
    if (!ReadRows("ADG_FAG <> " + std::to_string(MenuLockModule) + " AND " + OwnUserTerm(), rows) || rows.empty())
        return;
    // The number is an upper limit, because the times are compared only in the loop below.
    MenuLog("Fjerner op til " + std::to_string(rows.size()) + " ældre lås(e) for ADG_BRUGER = " +
            Field(row_.ADG_BRUGER));
    // An empty type makes SkrivLaaseLog use the row's own; "Ophævet" stands in only when the row
    // has none.
    SkrivLaaseLog(row_, row_.ADG_TYPE[0] == 0 ? "Ophævet" : "");
    // The comparison is strict: with a sign-on at 09:00:00 a row of 08:00:00 goes, and one of
    // 09:00:00 stays.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (CompareTimestamp(it->ADG_OPTID, signOnLockTime) < 0)
            DeleteRow(*it);
}

// True means success here, the reverse of LaasFag, LaasEjendom and LaasDatabase.
bool TAdgang::ForcerLaas() {
    MenuLog(Describe("Forcér lås,", row_));
    SkrivLaaseLog(row_);
    return Insert();
}

bool TAdgang::SletEenLaas(const TLockRow& row) {
    if (!mode_.multiUser)
        return true;
    MenuLog(Describe("Fjerner lås", row));
    SkrivLaaseLog(row, row_.ADG_TYPE[0] == 0 ? std::string_view("Ophævet") : std::string_view(row_.ADG_TYPE));
    std::string where = " WHERE " + TextTerm("ADG_EMNE", row.ADG_EMNE);
    // row_ decides whether the module counts, but the value compared comes from row.
    if (row_.ADG_FAG != MissingInt)
        where += " AND ADG_FAG = " + std::to_string(row.ADG_FAG);
    where += " AND " + TextTerm("ADG_BRUGER", row.ADG_BRUGER) + " AND " + TextTerm("ADG_ID", row.ADG_ID);
    ODBCSTMT stmt(db_);
    if (!stmt.Succeeded())
        return false;
    const RETCODE rc = stmt.SQLExecDirect("DELETE FROM MENUDB_ADGANG" + where);
    // Finding nothing to delete (100) is a success, so releasing a lock twice does no harm.
    return rc == 0 || rc == 1 || rc == 100;
}

bool TAdgang::BrydBrugersLaase() {
    std::vector<TLockRow> rows;
    if (!ReadRows(OwnUserTerm(), rows) || rows.empty())
        return false;
    MenuLog("Bryder " + std::to_string(rows.size()) + " lås(e) for bruger " + Field(row_.ADG_BRUGER));
    SkrivLaaseLog(row_, row_.ADG_TYPE[0] == 0 ? "Ophævet" : "");
    // The loop stops at the first failure; rows already deleted stay deleted.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!DeleteRow(*it))
            return false;
    return true;
}

// A failed read gives the rows fetched so far, so an empty result does not prove an empty
// register.
std::vector<TLockRow> ReadAllLocks(ODBCdbCl& menuDb) {
    std::vector<TLockRow> rows;
    ODBCSTMT stmt(menuDb);
    if (!stmt.Succeeded())
        return rows;
    TLockRow rec{};
    RETCODE rc = stmt.SQLSelect(MENUDB_ADGANG, &rec, "");
    while (rc == 0 || rc == 1) {
        rows.push_back(rec);
        rc = stmt.SQLFetch();
    }
    return rows;
}

void InitLaaseLog(const std::string& menuDatabaseFolder) {
    // Cleared first, so that every early return below leaves the log off.
    lockLogFile.clear();
    const std::filesystem::path folder = ResolvePath(menuDatabaseFolder);
    std::error_code ec;
    if (!std::filesystem::exists(folder / "menulog.ini", ec))
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0: 126, 11 and 27 give menulog_2026_12_27.csv.
    std::snprintf(name, sizeof name, "menulog_%.4d_%.2d_%.2d.csv", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    const std::string file = (folder / name).string();
    // O_EXCL lets exactly one process create the file and write the header; the others get EEXIST
    // and use the file as it is.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd >= 0) {
        const std::string header = "ADG_FAG;ADG_EMNE;ADG_ID;ADG_BRUGER;ADG_TYPE;ADG_OPTID;paramstr(0)\r\n";
        const bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
        ::close(fd);
        if (!ok)
            return;
    } else if (errno != EEXIST) {
        return;
    }
    lockLogFile = file;
}

void SkrivLaaseLog(const TLockRow& row, std::string_view type) {
    if (lockLogFile.empty())
        return;
    const std::string line = std::to_string(row.ADG_FAG) + ";" + Field(row.ADG_EMNE) + ";" + Field(row.ADG_ID) + ";" +
                             Field(row.ADG_BRUGER) + ";" + (type.empty() ? Field(row.ADG_TYPE) : std::string(type)) +
                             ";" + LockLogTime(row.ADG_OPTID) + ";" + Utf8ToCp1252(ProgramPath());
    // The file is not created here, since it would then lack its header. The result is ignored, so
    // a failing log does not stop a lock.
    AppendLine(lockLogFile, line, false);
}

const std::string& LaaseLogFile() {
    return lockLogFile;
}

void ResetLaaseLog() {
    lockLogFile.clear();
    signOnLockTime = MissingTimestamp;
}

} // namespace kv
