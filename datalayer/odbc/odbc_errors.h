// ODBC error reporting: the driver's diagnostics shown or collected, and the checked calls.
//
// Every failure of the layer is shown through KvError while ShowODBCErrors is on and raised as
// EKvFatalErr (through KvSysError) while RaiseODBCErrors is on. Each function works on one copy
// of the layer, this copy's unless a test passes its own. Passwords in driver messages are masked.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_types.h"

namespace kv {

// True for 0 and 1.
inline bool ODBCSucceeded(RETCODE retCode) {
    return retCode == ODBCSuccess || retCode == ODBCSuccessWithInfo;
}
// Whether a failure with this code raises: RaiseODBCErrors, for every code.
bool ODBCErrorRaises(RETCODE retCode, const TODBCLayer& layer = ODBCLayer());
void SetShowODBCErrors(bool value, TODBCLayer& layer = ODBCLayer());
void SetRaiseODBCErrors(bool value, TODBCLayer& layer = ODBCLayer());

// The layer's error boxes off, and its raises too unless told otherwise, for the object's life;
// both switches as they were after.
class TQuietODBCErrors {
public:
    explicit TQuietODBCErrors(TODBCLayer& layer, bool raisesToo = true)
        : layer_(layer), show_(layer.ShowODBCErrors), raise_(layer.RaiseODBCErrors) {
        layer_.ShowODBCErrors = false;
        if (raisesToo)
            layer_.RaiseODBCErrors = false;
    }
    ~TQuietODBCErrors() {
        layer_.ShowODBCErrors = show_;
        layer_.RaiseODBCErrors = raise_;
    }
    TQuietODBCErrors(const TQuietODBCErrors&) = delete;
    TQuietODBCErrors& operator=(const TQuietODBCErrors&) = delete;

private:
    TODBCLayer& layer_;
    bool show_;
    bool raise_;
};

// "Invalid Handle", "SQL_ERROR", "Success With Info", "Need Data", else the number.
std::string ODBCRetCodeName(RETCODE retCode);

// Shows text in the error box while ShowODBCErrors is on.
void ShowODBCError(const std::string& text, const TODBCLayer& layer = ODBCLayer());
// Shows each diagnostic record of the handles (null when not given) in its own box, the first
// after the "ODBC RETCODE: " line; a truncation warning (01004) is not shown. A record with the
// Access driver's native error -1605 or -1613 puts 101 or 102 in place of retCode.
void ReportODBCError(HENV henv, HDBC hdbc, HSTMT hstmt, RETCODE& retCode,
                     const TODBCLayer& layer = ODBCLayer());
// The console form: the same records collected into text, nothing shown; from the first record
// that replaced the code on, no record is added.
void ODBCErrorText(HENV henv, HDBC hdbc, HSTMT hstmt, RETCODE& retCode, std::string& text,
                   const TODBCLayer& layer = ODBCLayer());

// The binders' check: reports any code but 0; answers true on success, false when not raising;
// raises "ODBC struktur-fejl sted: 1 kode: <code>" otherwise.
bool CheckODBC(RETCODE retCode, HSTMT hstmt, const TODBCLayer& layer = ODBCLayer());
// SQLSetParam and SQLBindCol followed by CheckODBC; they return the driver manager's own code.
RETCODE SetParamChecked(HSTMT hstmt, uint16_t paramNo, int16_t cType, int16_t sqlType, SQLULEN precision,
                        int16_t scale, void* buffer, SQLLEN* lenPtr, const TODBCLayer& layer = ODBCLayer());
RETCODE BindColChecked(HSTMT hstmt, uint16_t colNo, int16_t cType, void* buffer, SQLLEN bufferSize,
                       SQLLEN* lenPtr, const TODBCLayer& layer = ODBCLayer());

} // namespace kv
