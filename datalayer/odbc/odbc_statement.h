// The layer's statement: one statement handle on a connection, its checks, its plain operations
// and the operations on the numbered tables of the layer's schema generation.
//
// Every statement is registered in its layer's registry from creation to destruction. An
// operation sets the object text that the failure messages name, makes its ODBC calls, checks
// them (report, then EKvFatalErr unless the layer's switches are off) and returns the last code,
// which Succeeded() tests.
//
// A table operation on a number the generation does not carry, and a write whose record holds a
// text without terminator in its field or a date or time that does not exist (month 13, 30
// February, hour 25, a zero date; the missing-value markers are real dates), are refused the same
// way on every DBMS before any ODBC call: reported ("ODBC RETCODE: SQL_ERROR" and the reason),
// raised as "ODBC fejl sted: 2" with the table's name unless the switches are off, and answered
// with SQL_ERROR. Nothing of the row is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "datalayer/general/date_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_types.h"
#include "datalayer/odbc/record_binding.h"

namespace kv {

class ODBCSTMT {
public:
    // Never raises: a failed allocation is reported and left in the last return code.
    explicit ODBCSTMT(ODBCdbCl& db);
    ~ODBCSTMT();
    ODBCSTMT(const ODBCSTMT&) = delete;
    ODBCSTMT& operator=(const ODBCSTMT&) = delete;

    // The last code is 0 or 1; the end of the data (100) is not success.
    bool Succeeded() const { return ODBCSucceeded(lastReturnCode_); }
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
    // Runs the prepared statement again; after an insert or update its record is first prepared
    // for writing and its values taken anew. Commits after success when the DBMS is not Access.
    RETCODE SQLExecute();
    // A commit on the connection ("SQLCommit"); inside a TODBCTransaction it is left to the guard.
    RETCODE SQLCommit();
    // SQLBindCol passed through: no check, no report.
    RETCODE SQLBindCol(HSTMT hstmt, uint16_t columnNo, int16_t cType, void* buffer, SQLLEN bufferSize,
                       SQLLEN* lenPtr);
    // The rows the last insert, update or delete changed; checked like any call.
    RETCODE SQLRowCount(SQLLEN& rows);

    // Creates the table and, for a keyed table, its index, in the connection's dialect; drops
    // it. A number the generation does not carry answers -1 with no ODBC call.
    RETCODE SQLCreateTable(ODBCTableNo tableNo);
    RETCODE SQLDropTable(ODBCTableNo tableNo);

    // "select * from T " and where (unchanged: its own keyword and order clause) into rec, which
    // must stay in place until the last fetch or the cancel. The first row is in rec on success;
    // none (100) leaves rec all zero bytes. A NULL reads as the column's missing-value marker. A
    // result whose columns are not the layout's (another generation's table, a column missing or
    // added: compared by number, name and type) is refused before any row is read, naming table
    // and first differing column, and rec stays all zero bytes. A
    // text longer than its field is cut at a character, one with characters outside
    // Windows-1252 gets '?' for them; the first such column is reported once per select (the
    // layer's error box, naming table and column), and the rows are delivered.
    RETCODE SQLSelect(ODBCTableNo tableNo, void* rec, const std::string& where);
    // Every row of SQLSelect's select, each in turn in rec and handed to eachRow, which answers
    // false to stop; the result is closed before the answer: 100 after the last row, 0 when
    // eachRow stopped, else the failure's code. On a SQLite file each row is stepped from the
    // file as it is fetched, not read whole at the execute as SQLSelect reads it, so the file
    // stays locked for reading while the loop runs: eachRow may write through this connection (the
    // rest of the rows are then read first, as they stood) but not through another one.
    RETCODE SQLSelectEach(ODBCTableNo tableNo, void* rec, const std::string& where,
                          const std::function<bool()>& eachRow);
    // Selects from sourceTableNo and delivers in the layout of tableNo, column by position.
    RETCODE SQLSelectAs(ODBCTableNo tableNo, ODBCTableNo sourceTableNo, void* rec, const std::string& where);
    // The next row into the record of the last select; 100 at the end, rec then all zero bytes.
    RETCODE SQLFetch();

    // Writes rec as a new row after preparing it for writing (rec keeps the trimmed and padded
    // texts). The statement stays prepared and bound to rec for SQLExecute.
    RETCODE SQLInsert(ODBCTableNo tableNo, void* rec);
    // Deletes the rows that match the key condition filled from rec (every row of a keyless
    // table); rec is only read.
    RETCODE SQLDelete(ODBCTableNo tableNo, const void* rec);
    // Sets every column of the rows matching the key condition of keyRec to rec's values (rec is
    // prepared for writing; keyRec, which may be rec, is only read). A keyless table: every row.
    RETCODE DoSQLUpdate(ODBCTableNo tableNo, void* rec, const void* keyRec);
    RETCODE SQLUpdate(ODBCTableNo tableNo, void* rec);
    // TDBBuffer.SQLUpdateUnik's form: the key from the stored record, so that a key can change.
    RETCODE SQLUpdateKeyed(ODBCTableNo tableNo, void* rec, const void* keyRec) {
        return DoSQLUpdate(tableNo, rec, keyRec);
    }
    // The rows the last delete or update changed (SQLRowCount); -1 when it did not run. A caller
    // that changes one row treats 0 as a failure.
    SQLLEN RowsChanged() const { return rowsChanged_; }
    // The where text of the last update (" where " and the key condition and a blank), kept.
    const std::string& WhereText() const { return whereText_; }

    ODBCdbCl& Connection() const { return db_; }
    TODBCLayer& Layer() const { return db_.Layer(); }
    HSTMT StatementHandle() const { return hstmt_; }
    int32_t StatementId() const { return stmtId_; }
    RETCODE LastReturnCode() const { return lastReturnCode_; }
    // For the layer's operations, which make their own calls and then check.
    void SetLastReturnCode(RETCODE retCode) { lastReturnCode_ = retCode; }
    const std::string& ObjectText() const { return objectText_; }
    void SetObjectText(std::string text) { objectText_ = std::move(text); }

    // The table and record of the last select or insert.
    ODBCTableNo CurrentTableNo() const { return currentTableNo_; }
    void* CurrentRecord() const { return currentRecord_; }

    // Prepares a text that holds one statement, checked; a text with a statement after its first
    // is refused before any call. A text found to hold one is not scanned again.
    // selectOpening: the length of the layer's own select opening before a where text (SelectText),
    // which the guard then need not read.
    RETCODE PrepareText(const std::string& sql, size_t selectOpening = 0);

    // A line of EvLedger's statement trace (kept while the layer's StatementTrace is on).
    void Trace(const std::string& line);

    // A fetched value its variable cannot hold (ODBCdbCl::FetchesValuesAsText): the fetch fails,
    // reported with the object and raised like every refusal. Answers SQL_ERROR.
    RETCODE RefuseFetchedValue(const std::string& refusal);

private:
    void ReportOrCollect(std::string& diagnostics);
    [[noreturn]] void Raise(const char* message, const std::string& diagnostics);
    // The refusal before any ODBC call: reason (untranslated, %0:s and %1:s filled with the
    // arguments) reported, raised unless the switches are off; answers SQL_ERROR.
    RETCODE Refuse(const char* reason, const std::string& arg0, const std::string& arg1 = {},
                   const std::string& arg2 = {});
    RETCODE RefuseTable(ODBCTableNo tableNo);
    // A field no column can hold, named with its value (rec is the record that holds it).
    RETCODE RefuseField(const TColumnDesc& column, const TTableLayout& layout, const void* rec);
    RETCODE RefuseDate(const TColumnDesc& column, const TTableLayout& layout);
    // A text with a statement after its first is sent to no DBMS.
    RETCODE RefuseSecondStatement();
    // SQLExecDirect without counting the text as a write of an unnamed table.
    RETCODE ExecText(const std::string& sql);
    // Unbinds the handle from the binding's buffers and the record before they change.
    void ReleaseBinding();
    // The insert of the layout's every column, made once for the layout a row after row insert writes.
    const std::string& InsertTextOf(const TTableLayout& layout);
    // The layout's select with where in selectText_, in the memory of the last one: a select by
    // key after another allocates nothing. Answers the length of the opening before where.
    size_t SelectTextOf(const TTableLayout& layout, const std::string& where);
    // Zero-fills the current record, fetches into it and delivers the row.
    RETCODE FetchRow();
    // After a delete or update that succeeded: the rows it changed, leaving the code as it was.
    void CountRowsChanged();
    // After a select's execute: the result's columns must be the layout's, in number, names (any
    // case) and types, since they are bound by position. The first difference is refused, the
    // result closed and rec zero-filled.
    RETCODE CheckResultLayout(const TTableLayout& layout, void* rec);
    // The first text of the select that its field could not hold as it came; once per select.
    void ReportDelivery(const TDeliveryFault& fault);

    ODBCdbCl& db_;
    ODBCTableNo currentTableNo_ = M_STDBEHANDLING;
    void* currentRecord_ = nullptr;
    // Of the current table, looked up once a select rather than once a row.
    int32_t currentRecordSize_ = 0;
    TRecordBinding binding_;
    std::string whereText_;
    SQLLEN rowsChanged_ = -1;
    bool deliveryReported_ = false;
    int32_t stmtId_ = 0;
    RETCODE lastReturnCode_ = 0;
    HSTMT hstmt_ = nullptr;
    std::string objectText_;
    std::string oneStatementText_;
    const TTableLayout* insertLayout_ = nullptr;
    std::string insertText_;
    const TTableLayout* selectLayout_ = nullptr;
    std::string selectText_;
    size_t selectOpening_ = 0;
    // The binding's parameters are bound to the handle for an insert and may serve the next.
    bool insertBound_ = false;
    // The result description (sqlite_backend::ResultDescriptionOption) last found to be the
    // layout's, 0 for none.
    SQLULEN checkedDescription_ = 0;
    const TTableLayout* checkedLayout_ = nullptr;
};

} // namespace kv
