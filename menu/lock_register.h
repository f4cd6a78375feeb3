// The lock register: one MENUDB_ADGANG row per running activity of a user. Before an activity
// starts its lock asks whether rows of others stand in its way; if none do it inserts its own
// row, and it deletes exactly that row when the activity ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/catalogue/table_records.h"

namespace kv {

class ODBCdbCl;

using TLockRow = TRec_MENUDB_ADGANG;

// Module number of the menu's own locks.
inline constexpr int32_t MenuLockModule = -2;

// How the installation runs: without multi-user mode nothing is ever read or written; in
// per-user mode a stale identical row of the same user gives way to a new lock.
struct TLockMode {
    bool multiUser = false;
    bool perUser = false;
};

class TAdgang {
public:
    // id and user are Windows-1252 bytes; they are trimmed, upper-cased and cut to 8 and 3.
    TAdgang(ODBCdbCl& menuDb, TLockMode mode, int32_t fag, char emne, std::string_view id, std::string_view bruger,
            std::string_view type, const TTimeStampRec& opTid);

    const TLockRow& Row() const { return row_; }

    // Each answers true when the lock is refused. Same module, subject and id, or any backup row.
    bool LaasFag();
    // Any row of the same id.
    bool LaasEjendom();
    // Any row but the user's own sign-on row.
    bool LaasDatabase();
    // Inserts the own row without a test; true when the row was written.
    bool ForcerLaas();
    // Deletes the rows matching row (subject, module unless this lock's is missing, user, id).
    bool SletEenLaas(const TLockRow& row);
    bool SletLaas() { return SletEenLaas(row_); }
    // Deletes every row of the own user; false when one failed or there was none.
    bool BrydBrugersLaase();

private:
    bool UdfoerLaas(const std::string& condition);
    bool ReadRows(const std::string& condition, std::vector<TLockRow>& rows);
    bool Insert();
    bool DeleteRow(const TLockRow& row);
    void CleanUpLeftovers();
    std::string TextTerm(const char* column, const char* value) const;
    std::string OwnUserTerm() const { return TextTerm("ADG_BRUGER", row_.ADG_BRUGER); }

    ODBCdbCl& db_;
    TLockMode mode_;
    TLockRow row_{};
};

// Every row of the register, for the lock list and the tests.
std::vector<TLockRow> ReadAllLocks(ODBCdbCl& menuDb);

// Decides once at the menu's start whether the lock log is written: only while the marker file
// menulog.ini is in the menu database folder. Creates the day's file with its header line.
void InitLaaseLog(const std::string& menuDatabaseFolder);
// Appends one line for the row (type in place of its own when not empty); dropped when the file
// cannot be had at once.
void SkrivLaaseLog(const TLockRow& row, std::string_view type = {});
// The day's lock-log file; empty while the lock log is off.
const std::string& LaaseLogFile();
void ResetLaaseLog();

} // namespace kv
