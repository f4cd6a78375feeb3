// Reading the driver's diagnostic records, showing them, and the binders' checked calls.
#include "datalayer/odbc/odbc_errors.h"

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_driver_manager.h"

namespace kv {

namespace {

constexpr const char* LineBreak = "\r\n";

// One record as the callbacks see it: the message is already masked, and reworded if it was a lock
// time-out.
struct DiagnosticRecord {
    std::string sqlState;
    SQLINTEGER nativeError = 0;
    std::string message;
};

// PostgreSQL's lock time-out (SQLSTATE 55P03, the server's English text): reported in the words
// SQLite's busy database gets.
bool IsLockTimeout(const DiagnosticRecord& record) {
    // Either sign is enough: a driver that gives a general SQLSTATE but passes the server's text
    // on is still recognised.
    return record.sqlState == "55P03" || record.message.find("canceling statement due to lock timeout") !=
                                             std::string::npos;
}

// Calls onRecord for each record SQLError delivers, until it answers anything but success.
template <class OnRecord>
void ReadDiagnostics(const TODBCLayer& layer, HENV henv, HDBC hdbc, HSTMT hstmt, OnRecord onRecord) {
    // SQLError hands out each record once, so the loop moves forward by itself, and a second read
    // of the same failure finds nothing. An unbound SQLError answers SQL_ERROR, which ends the
    // loop at once.
    for (;;) {
        // The buffers are zeroed for each record and one byte larger than the 256 passed for the
        // message, so the text is terminated and nothing of the previous record shows through.
        SQLCHAR sqlState[257] = {};
        SQLCHAR message[257] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT messageLength = 0;
        const SQLRETURN rc =
            layer.ODBC().SQLError(henv, hdbc, hstmt, sqlState, &nativeError, message, 256, &messageLength);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            return;
        DiagnosticRecord record;
        record.sqlState = reinterpret_cast<const char*>(sqlState);
        record.nativeError = nativeError;
        // Masking comes before anything else uses the text, so no callback gets to see the raw
        // message.
        record.message = MaskConnectStringSecrets(reinterpret_cast<const char*>(message));
        // Only the wording changes; the SQLSTATE and native error stay as delivered. With
        // LockTimeoutMs at 5000 the text ends in "inden for 5000 ms".
        if (IsLockTimeout(record))
            record.message = "Databasen er i brug af en anden og blev ikke ledig inden for " +
                             std::to_string(layer.LockTimeoutMs) + " ms";
        onRecord(record);
    }
}

// Any other native error leaves retCode alone, so an earlier replacement survives ordinary
// records, while a later -1605 or -1613 overwrites it.
void ReplaceAccessCode(const DiagnosticRecord& record, RETCODE& retCode) {
    if (record.nativeError == -1613)
        retCode = ODBCNative1613Code;
    else if (record.nativeError == -1605)
        retCode = ODBCNative1605Code;
}

bool IsTruncationWarning(const DiagnosticRecord& record) {
    return record.sqlState == "01004";
}

// The text starts with a line break so that it can be put straight after the "ODBC RETCODE: "
// line. A box for a later record, which has no such line, therefore opens with an empty line.
std::string RecordText(const DiagnosticRecord& record) {
    return std::string(LineBreak) + "Sqlstate: " + record.sqlState + LineBreak +
           "Native Error: " + std::to_string(record.nativeError) + LineBreak +
           "Error message: " + record.message;
}

} // namespace

bool ODBCErrorRaises(RETCODE, const TODBCLayer& layer) {
    return layer.RaiseODBCErrors;
}

void SetShowODBCErrors(bool value, TODBCLayer& layer) {
    layer.ShowODBCErrors = value;
}

void SetRaiseODBCErrors(bool value, TODBCLayer& layer) {
    layer.RaiseODBCErrors = value;
}

// Codes without a name here, such as 100 or the replacement codes 101 and 102, come out as digits.
std::string ODBCRetCodeName(RETCODE retCode) {
    switch (retCode) {
    case ODBCInvalidHandle:
        return "Invalid Handle";
    case ODBCError:
        return "SQL_ERROR";
    case ODBCSuccessWithInfo:
        return "Success With Info";
    case ODBCNeedData:
        return "Need Data";
    default:
        return std::to_string(retCode);
    }
}

void ShowODBCError(const std::string& text, const TODBCLayer& layer) {
    if (layer.ShowODBCErrors)
        KvError(text);
}

void ReportODBCError(HENV henv, HDBC hdbc, HSTMT hstmt, RETCODE& retCode, const TODBCLayer& layer) {
    // The head line is built before any record is read, so it names the code passed in: a failure
    // with native error -1605 shows "SQL_ERROR" although retCode ends as 101.
    std::string text = "ODBC RETCODE: " + ODBCRetCodeName(retCode);
    ReadDiagnostics(layer, henv, hdbc, hstmt, [&](const DiagnosticRecord& record) {
        ReplaceAccessCode(record, retCode);
        if (!IsTruncationWarning(record))
            ShowODBCError(text + RecordText(record), layer);
        // Cleared after the first record even when that was an unshown truncation warning, so the
        // head line is then lost for the records that follow. The empty text also tells the check
        // below that a record was read.
        text.clear();
    });
    if (!text.empty())
        ShowODBCError(text, layer);
}

void ODBCErrorText(HENV henv, HDBC hdbc, HSTMT hstmt, RETCODE& retCode, std::string& text,
                   const TODBCLayer& layer) {
    std::string collected = "ODBC RETCODE: " + ODBCRetCodeName(retCode);
    ReadDiagnostics(layer, henv, hdbc, hstmt, [&](const DiagnosticRecord& record) {
        ReplaceAccessCode(record, retCode);
        // This looks at retCode, not at the record, so once a code is replaced it stays true and
        // all later records are left out, as is the replacing record itself.
        const bool replaced = retCode == ODBCNative1605Code || retCode == ODBCNative1613Code;
        if (!IsTruncationWarning(record) && !replaced)
            collected += RecordText(record) + LineBreak + LineBreak;
    });
    // The caller's old text is replaced, not added to.
    text = std::move(collected);
}

// The code is taken by value: ReportODBCError may replace this copy, and the copy then decides
// success and is the number raised, while the caller's own variable does not change.
bool CheckODBC(RETCODE retCode, HSTMT hstmt, const TODBCLayer& layer) {
    // Reporting comes before the success test so that the messages of a success with info are
    // shown too. If such a record carries native error -1605, the code becomes 101 and the call
    // counts as failed.
    if (retCode != ODBCSuccess)
        ReportODBCError(nullptr, nullptr, hstmt, retCode, layer);
    if (ODBCSucceeded(retCode))
        return true;
    if (!ODBCErrorRaises(retCode, layer))
        return false;
    // KvSysError throws, so no return value is needed after it. The code is added after the
    // translation, which keeps the translated key constant.
    KvSysError(layer.Translate("¤0 ODBC struktur-fejl sted: 1 kode:") + " " + std::to_string(retCode));
}

RETCODE SetParamChecked(HSTMT hstmt, uint16_t paramNo, int16_t cType, int16_t sqlType, SQLULEN precision,
                        int16_t scale, void* buffer, SQLLEN* lenPtr, const TODBCLayer& layer) {
    const RETCODE rc =
        layer.ODBC().SQLSetParam(hstmt, paramNo, cType, sqlType, precision, scale, buffer, lenPtr);
    // The check does nothing for a success, which a binding of many columns mostly is.
    if (rc != ODBCSuccess)
        CheckODBC(rc, hstmt, layer);
    // Still the driver manager's code: a failure with native error -1605 returns -1 here, not 101.
    // While RaiseODBCErrors is on, a failure does not get this far.
    return rc;
}

// ODBC keeps both addresses and writes through them at each fetch, so buffer and lenPtr must stay
// valid for as long as the column is bound.
RETCODE BindColChecked(HSTMT hstmt, uint16_t colNo, int16_t cType, void* buffer, SQLLEN bufferSize,
                       SQLLEN* lenPtr, const TODBCLayer& layer) {
    const RETCODE rc = layer.ODBC().SQLBindCol(hstmt, colNo, cType, buffer, bufferSize, lenPtr);
    // The check does nothing for a success, which a binding of many columns mostly is.
    if (rc != ODBCSuccess)
        CheckODBC(rc, hstmt, layer);
    return rc;
}

} // namespace kv
