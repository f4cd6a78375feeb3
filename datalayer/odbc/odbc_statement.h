// The layer's statement: one statement handle on a connection, its checks and its plain operations.
//
// Every statement is registered in its layer's registry from creation to destruction. An
// operation sets the object text that the failure messages name, makes its ODBC calls, checks
// them (report, then EKvFatalErr unless the layer's switches are off) and returns the last code,
// which Succeeded() tests.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_types.h"

namespace kv {

class ODBCSTMT {
public:
    // Makes the record of the last insert ready to be written again (trim, pad, checksum).
    using WritePreparation = void (*)(ODBCTableNo tableNo, void* record);

    // Never raises: a failed allocation is reported and left in the last return code.
    explicit ODBCSTMT(ODBCdbCl& db);
    ~ODBCSTMT();
    ODBCSTMT(const ODBCSTMT&) = delete;
    ODBCSTMT& operator=(const ODBCSTMT&) = delete;

    // The last code is 0 or 1; the end of the data (100) is not success.
    bool Succeeded() const;
    // The check after any call but a fetch ("sted: 2").
    bool CheckError();
    // The check after a fetch ("sted: 3"): the end of the data is neither reported nor an error.
    bool CheckFetchError();

    void SQLDate(TDateRec d, std::string& s) const { db_.SQLDate(d, s); }

    RETCODE SQLExecDirect(const std::string& sql);
    RETCODE SQLExecDirectPChar(const char* sql);
    // Ends the current use: on Access SQLCancel (the handle stays), elsewhere the handle is
    // freed and a new one allocated (the statement id stays).
    RETCODE SQLCancel();
    // Runs the prepared statement again after preparing the record of the last insert for
    // writing; commits after success when the DBMS is not Access.
    RETCODE SQLExecute();
    // A commit on the connection ("SQLCommit").
    RETCODE SQLCommit();
    // SQLBindCol passed through: no check, no report.
    RETCODE SQLBindCol(HSTMT hstmt, uint16_t columnNo, int16_t cType, void* buffer, SQLLEN bufferSize,
                       SQLLEN* lenPtr);
    // The rows the last insert, update or delete changed; checked like any call.
    RETCODE SQLRowCount(SQLLEN& rows);

    ODBCdbCl& Connection() const { return db_; }
    TODBCLayer& Layer() const { return db_.Layer(); }
    HSTMT StatementHandle() const { return hstmt_; }
    int32_t StatementId() const { return stmtId_; }
    RETCODE LastReturnCode() const { return lastReturnCode_; }
    // For the layer's operations, which make their own calls and then check.
    void SetLastReturnCode(RETCODE retCode) { lastReturnCode_ = retCode; }
    const std::string& ObjectText() const { return objectText_; }
    void SetObjectText(std::string text) { objectText_ = std::move(text); }

    // The table and record of the last select or insert; an insert also names how its record
    // is prepared for writing, which SQLExecute repeats.
    void SetCurrentRecord(ODBCTableNo tableNo, void* record, WritePreparation prepare = nullptr);
    ODBCTableNo CurrentTableNo() const { return currentTableNo_; }
    void* CurrentRecord() const { return currentRecord_; }

    // A line of EvLedger's statement trace (kept while the layer's StatementTrace is on).
    void Trace(const std::string& line);

private:
    void ReportOrCollect(std::string& diagnostics);
    [[noreturn]] void Raise(const char* message, const std::string& diagnostics);

    ODBCdbCl& db_;
    ODBCTableNo currentTableNo_ = 0;
    void* currentRecord_ = nullptr;
    WritePreparation prepare_ = nullptr;
    int32_t stmtId_ = 0;
    RETCODE lastReturnCode_ = 0;
    HSTMT hstmt_ = nullptr;
    std::string objectText_;
};

} // namespace kv
