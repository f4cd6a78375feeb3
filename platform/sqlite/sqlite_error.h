// The failure of a SQLite call: SQLite's own message and its extended result code.
#pragma once

#include <string>

#include "platform/platform_errors.h"

namespace kv {

// Code() is SQLite's extended result code (SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_BUSY, ...);
// PrimaryCode() its low byte, the primary code (SQLITE_CONSTRAINT, SQLITE_BUSY, ...).
class SqliteError : public Exception {
public:
    SqliteError(const std::string& message, int extendedCode) : Exception(message, extendedCode) {}

    int PrimaryCode() const { return Code() & 0xff; }
    // Another connection holds the lock the call needed (SQLITE_BUSY or SQLITE_LOCKED).
    bool LockedByOther() const;
};

} // namespace kv
