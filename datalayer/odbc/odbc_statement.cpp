// Statement life, checks, direct execution, cancel, re-execution and commit.
#include "datalayer/odbc/odbc_statement.h"

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/record_dates.h"
#include "datalayer/odbc/record_preparation.h"
#include "datalayer/odbc/single_statement.h"
#include "datalayer/odbc/table_writes.h"
#include "platform/date_time.h"
#include "platform/delphi_format.h"

namespace kv {

// Carries SQL text and prepared statements to the driver over one statement handle and turns the
// return codes into answers, reports or exceptions. Operations leave the driver's code in
// lastReturnCode_ and a text for messages in objectText_; CheckError and CheckFetchError then
// judge the code. SQLExecute depends on what binding_ still holds from the preparing operation,
// and SQLCancel empties it where the handle is replaced. This constructor only reports a failed
// allocation, so its caller has to ask Succeeded().
ODBCSTMT::ODBCSTMT(ODBCdbCl& db) : db_(db) {
    TODBCLayer& layer = Layer();
    lastReturnCode_ = layer.ODBC().SQLAllocStmt(db_.ConnectionHandle(), &hstmt_);
    if (lastReturnCode_ != SQL_SUCCESS)
        ReportODBCError(nullptr, nullptr, nullptr, lastReturnCode_, layer);
    // Registered also when the allocation failed: every statement object has its entry.
    stmtId_ = layer.ODBCStmtCounter++;
    // Must come before the Trace below, because LogInfo throws for an id that has no entry.
    layer.ODBCStmtRegistry.AddInfo(stmtId_);
    if (layer.StatementTrace) {
        if (layer.RecorderLog)
            layer.RecorderLog("Statement Create: " + std::to_string(stmtId_));
        Trace("Created : " + TimeToStr(Now()));
    }
}

ODBCSTMT::~ODBCSTMT() {
    try {
        TODBCLayer& layer = Layer();
        if (layer.StatementTrace && layer.RecorderLog)
            layer.RecorderLog("Statement Destroy: " + std::to_string(stmtId_));
        layer.ODBCStmtRegistry.DeleteInfo(stmtId_);
        // After a failed allocation there is no valid handle to drop; that failure is reported
        // here but never raised.
        lastReturnCode_ = layer.ODBC().SQLFreeStmt(hstmt_, SQL_DROP);
        if (lastReturnCode_ != SQL_SUCCESS)
            ReportODBCError(nullptr, nullptr, nullptr, lastReturnCode_, layer);
    } catch (...) {
        // Destructors never throw; the registry and the report hooks could.
    }
}

// Reporting can replace lastReturnCode_: on Access a native error -1605 turns -1 into 101. Callers
// therefore test the code again afterwards.
void ODBCSTMT::ReportOrCollect(std::string& diagnostics) {
    if (Layer().ConsoleProgram)
        ODBCErrorText(nullptr, nullptr, hstmt_, lastReturnCode_, diagnostics, Layer());
    else
        ReportODBCError(nullptr, nullptr, hstmt_, lastReturnCode_, Layer());
}

void ODBCSTMT::Raise(const char* message, const std::string& diagnostics) {
    const std::string text =
        Format(Layer().Translate(message), {std::to_string(lastReturnCode_), objectText_});
    // The collected diagnostics reach a console user only through this exception; with raising
    // switched off they are dropped.
    KvSysError(Layer().ConsoleProgram ? diagnostics + text : text);
}

bool ODBCSTMT::CheckError() {
    // Asked first: a select by key makes a score of calls, each checked.
    if (lastReturnCode_ == SQL_SUCCESS)
        return true;
    std::string diagnostics;
    ReportOrCollect(diagnostics);
    // A code of 1 gets this far, is reported and still answers true. With raising off, a failure
    // answers false and the caller must act on it.
    if (Succeeded() || !ODBCErrorRaises(lastReturnCode_, Layer()))
        return Succeeded();
    Raise("¤0 ODBC fejl sted: 2 kode: %0:s Objekt: %1:s", diagnostics);
}

bool ODBCSTMT::CheckFetchError() {
    if (lastReturnCode_ != SQL_SUCCESS && lastReturnCode_ != SQL_NO_DATA_FOUND) {
        std::string diagnostics;
        ReportOrCollect(diagnostics);
        if (!Succeeded() && ODBCErrorRaises(lastReturnCode_, Layer()))
            Raise("¤0 ODBC fejl sted: 3 kode: %0:s Objekt: %1:s", diagnostics);
    }
    return Succeeded() || lastReturnCode_ == SQL_NO_DATA_FOUND;
}

RETCODE ODBCSTMT::SQLExecDirect(const std::string& sql) {
    // Counted before the text runs, so a write that is then refused or fails has been counted too.
    if (!IsReadOnlyText(sql.c_str()))
        Layer().TableWrites.CountUnnamed();
    return ExecText(sql);
}

RETCODE ODBCSTMT::ExecText(const std::string& sql) {
    Trace("(>) SQLExecDirect: " + sql);
    // Set before the first check, so that a failure message names this text and not the previous
    // operation's.
    objectText_ = sql;
    if (!HoldsOneStatement(sql, SqlLexisOf(db_.DBMSName())))
        return RefuseSecondStatement();
    // The ODBC prototype takes a non-const pointer, hence the cast. SQL_NTS makes the driver read
    // up to the first null character.
    lastReturnCode_ = Layer().ODBC().SQLExecDirect(
        hstmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    CheckError();
    Trace("(<) SQLExecDirect");
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLExecDirectPChar(const char* sql) {
    // Building a std::string from a null pointer is undefined, so null becomes the empty text.
    return SQLExecDirect(sql != nullptr ? sql : "");
}

RETCODE ODBCSTMT::SQLCancel() {
    if (Layer().StatementTrace)
        Trace("(>) SQLCancel");
    TODBCDriverManager& odbc = Layer().ODBC();
    if (db_.IsNotAccess()) {
        objectText_ = "SQLCancel-freestmt";
        lastReturnCode_ = odbc.SQLFreeStmt(hstmt_, SQL_DROP);
        // A failed free is reported without raising; the allocation below still runs and its code
        // replaces this one.
        if (lastReturnCode_ != SQL_SUCCESS)
            ReportODBCError(nullptr, nullptr, nullptr, lastReturnCode_, Layer());
        objectText_ = "SQLCancel-allocstmt";
        hstmt_ = nullptr;
        // The bindings went with the old handle.
        binding_.Reset();
        // Left true, it would claim parameters bound to a handle that no longer has them.
        insertBound_ = false;
        lastReturnCode_ = odbc.SQLAllocStmt(db_.ConnectionHandle(), &hstmt_);
    } else {
        objectText_ = "SQLCancel";
        lastReturnCode_ = odbc.SQLCancel(hstmt_);
    }
    CheckError();
    if (Layer().StatementTrace)
        Trace("(<) SQLCancel");
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLExecute() {
    // The driver reads the values from the binding's buffers: take the record's values anew.
    if (binding_.HasParams()) {
        if (const TColumnDesc* date = FirstImpossibleDate(*binding_.Layout(), binding_.Record()))
            return RefuseDate(*date, *binding_.Layout());
        // This may change the record's texts, so it must run before StageParams takes the values:
        // "AB " is written as "AB".
        BeforeWrite(*binding_.Layout(), binding_.Record());
        if (const TColumnDesc* column = binding_.StageParams())
            return RefuseField(*column, *binding_.Layout(), binding_.Record());
        Layer().TableWrites.Count(binding_.Layout()->Table);
    }
    lastReturnCode_ = Layer().ODBC().SQLExecute(hstmt_);
    // No commit follows a failed execute. When one does run, the code answered and the object text
    // are the commit's, so a good execute with a failing commit answers failure.
    if (CheckError() && db_.IsNotAccess())
        SQLCommit();
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLCommit() {
    objectText_ = "SQLCommit";
    // Inside a transaction guard the commit is the guard's: committing here would make the
    // group's first half durable on its own.
    if (db_.InTransaction()) {
        lastReturnCode_ = SQL_SUCCESS;
        return lastReturnCode_;
    }
    // The commit covers the whole connection, including work done through its other statements.
    lastReturnCode_ = Layer().ODBC().SQLTransact(Layer().ODBCEnvHandle, db_.ConnectionHandle(), SQL_COMMIT);
    CheckError();
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLBindCol(HSTMT hstmt, uint16_t columnNo, int16_t cType, void* buffer, SQLLEN bufferSize,
                             SQLLEN* lenPtr) {
    // Works on the handle passed in and leaves lastReturnCode_ alone, so only the answer tells of
    // a failure. The buffers must outlive the fetches that fill them.
    return Layer().ODBC().SQLBindCol(hstmt, columnNo, cType, buffer, bufferSize, lenPtr);
}

RETCODE ODBCSTMT::SQLRowCount(SQLLEN& rows) {
    // A failing call that writes nothing then leaves 0 rather than the caller's old value.
    rows = 0;
    lastReturnCode_ = Layer().ODBC().SQLRowCount(hstmt_, &rows);
    CheckError();
    return lastReturnCode_;
}

void ODBCSTMT::Trace(const std::string& line) {
    if (Layer().StatementTrace)
        Layer().ODBCStmtRegistry.LogInfo(stmtId_, line);
}

} // namespace kv
