// Holding back and ending a connection's commits.
#include "datalayer/odbc/odbc_transaction.h"

#include <sql.h>
#include <sqlext.h>

#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

namespace {

bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace

TODBCTransaction::TODBCTransaction(ODBCdbCl& db) : db_(db) {
    if (db_.transactionDepth_ > 0) {
        nested_ = true;
        active_ = true;
        ++db_.transactionDepth_;
        return;
    }
    if (db_.Succeeded() && db_.ConnectionHandle() != nullptr)
        active_ = Ok(db_.Layer().ODBC().SQLSetConnectOption(db_.ConnectionHandle(), SQL_AUTOCOMMIT,
                                                            SQL_AUTOCOMMIT_OFF));
    if (active_) {
        db_.transactionDepth_ = 1;
        db_.transactionDoomed_ = false;
    }
}

TODBCTransaction::~TODBCTransaction() {
    End(SQL_ROLLBACK);
}

bool TODBCTransaction::Commit() {
    if (!active_)
        return false;
    if (nested_) {
        active_ = false;
        --db_.transactionDepth_;
        return !db_.transactionDoomed_;
    }
    if (db_.transactionDoomed_) {
        End(SQL_ROLLBACK);
        return false;
    }
    RETCODE rc =
        db_.Layer().ODBC().SQLTransact(db_.Layer().ODBCEnvHandle, db_.ConnectionHandle(), SQL_COMMIT);
    const bool done = Ok(rc);
    if (!done)
        ODBCErrorText(nullptr, db_.ConnectionHandle(), nullptr, rc, failureText_, db_.Layer());
    End(done ? SQL_COMMIT : SQL_ROLLBACK);
    return done;
}

void TODBCTransaction::End(unsigned short completion) noexcept {
    if (!active_)
        return;
    active_ = false;
    --db_.transactionDepth_;
    if (nested_) {
        db_.transactionDoomed_ = db_.transactionDoomed_ || completion == SQL_ROLLBACK;
        return;
    }
    db_.transactionDoomed_ = false;
    TODBCDriverManager& odbc = db_.Layer().ODBC();
    if (completion == SQL_ROLLBACK &&
        !Ok(odbc.SQLTransact(db_.Layer().ODBCEnvHandle, db_.ConnectionHandle(), SQL_ROLLBACK)))
        RestoreAfterFailedRollback();
    odbc.SQLSetConnectOption(db_.ConnectionHandle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
}

void TODBCTransaction::RestoreAfterFailedRollback() noexcept {
    // A commit that failed (a full disk) can leave the database outside any transaction while
    // the driver still counts itself inside one: the SQLite3 driver then refuses the rollback and
    // never begins a transaction again, so every later write commits by itself. A transaction
    // begun here and rolled back brings both to the same state again.
    TODBCDriverManager& odbc = db_.Layer().ODBC();
    HSTMT hstmt = nullptr;
    if (!Ok(odbc.SQLAllocStmt(db_.ConnectionHandle(), &hstmt)))
        return;
    SQLCHAR begin[] = "BEGIN";
    odbc.SQLExecDirect(hstmt, begin, SQL_NTS);
    odbc.SQLFreeStmt(hstmt, SQL_DROP);
    odbc.SQLTransact(db_.Layer().ODBCEnvHandle, db_.ConnectionHandle(), SQL_ROLLBACK);
}

} // namespace kv
