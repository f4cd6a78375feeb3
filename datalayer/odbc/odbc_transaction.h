// A guard that makes a group of writes on one connection all-or-nothing.
#pragma once

#include <string>

#include "datalayer/odbc/odbc_connection.h"

namespace kv {

// While the guard lives the connection does not commit each statement. Commit makes the writes
// durable; a guard left without Commit (an exception, an early return) rolls them back. Either
// way the connection commits each statement again afterwards. The Access dialect's own commits
// after an execute (ODBCSTMT::SQLExecute) are not held back; the table operations do not use it.
//
// A guard made while another guards the same connection is part of that one's group: its Commit
// leaves the commit to the outer guard, and leaving it without Commit dooms the group, whose
// Commit then rolls everything back and answers false.
class TODBCTransaction {
public:
    // Active() is false when the driver refused to hold back its commits; the writes then
    // commit one by one as without a guard.
    explicit TODBCTransaction(ODBCdbCl& db);
    // Rolls back unless committed; never throws.
    ~TODBCTransaction();
    TODBCTransaction(const TODBCTransaction&) = delete;
    TODBCTransaction& operator=(const TODBCTransaction&) = delete;

    bool Active() const { return active_; }
    // False (and rolled back at the end) when the commit failed; FailureText() then holds the
    // driver's diagnostics.
    bool Commit();
    const std::string& FailureText() const { return failureText_; }

private:
    void End(unsigned short completion) noexcept;
    void RestoreAfterFailedRollback() noexcept;

    ODBCdbCl& db_;
    bool active_ = false;
    bool nested_ = false;
    std::string failureText_;
};

} // namespace kv
