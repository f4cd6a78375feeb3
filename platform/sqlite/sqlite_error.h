// The failure of a SQLite call: SQLite's own message and its extended result code.
#pragma once

#include <string>

#include "platform/platform_errors.h"

namespace kv {

// Code() is SQLite's extended result code (SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_BUSY, ...);
// PrimaryCode() its low byte, the primary code (SQLITE_CONSTRAINT, SQLITE_BUSY, ...).
class SqliteError : public Exception {
public:
    SqliteError(const std::string& message, int extendedCode, int systemErrno = 0)
        : Exception(message, extendedCode), systemErrno_(systemErrno) {}

    int PrimaryCode() const { return Code() & 0xff; }
    // The errno of the system call that failed under it (an I/O error, a file that could not be
    // opened); 0 when none is known.
    int SystemErrno() const { return systemErrno_; }
    // Another connection holds the lock the call needed (SQLITE_BUSY or SQLITE_LOCKED).
    bool LockedByOther() const;

private:
    int systemErrno_;
};

} // namespace kv
