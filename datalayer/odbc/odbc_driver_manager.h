// The ODBC driver manager bound by name at run time: every ODBC call of the layer passes here.
//
// A handle of the direct SQLite backend (datalayer/odbc/sqlite_backend.h) is answered by the
// backend instead, traced the same way.
//
// The driver manager (unixODBC's libodbc.so.2, standing in for "ODBC32") is never linked at
// build time; its entries are bound with dlsym in two groups, core then extension. An entry
// that cannot be bound is reported once and answers SQL_ERROR when called. The ODBC headers are
// included here and in the layer's own sources only; the layer's public headers do without them.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "datalayer/odbc/odbc_types.h"
#include "datalayer/odbc/sqlite_backend.h"

namespace kv {

class TDynamicLibrary;

// clang-format off
// The core group in binding order.
#define KV_ODBC_CORE_ENTRIES(X)                                                                         \
    X(SQLAllocConnect) X(SQLAllocEnv) X(SQLAllocStmt) X(SQLBindCol) X(SQLCancel) X(SQLColAttributes)   \
    X(SQLConnect) X(SQLDescribeCol) X(SQLDisconnect) X(SQLError) X(SQLExecDirect) X(SQLExecute)        \
    X(SQLFetch) X(SQLFreeConnect) X(SQLFreeEnv) X(SQLFreeStmt) X(SQLGetCursorName)                     \
    X(SQLNumResultCols) X(SQLPrepare) X(SQLRowCount) X(SQLSetCursorName) X(SQLTransact) X(SQLSetParam)

// The extension group in binding order.
#define KV_ODBC_EXTENSION_ENTRIES(X)                                                                    \
    X(SQLColumns) X(SQLDriverConnect) X(SQLGetConnectOption) X(SQLGetData) X(SQLGetFunctions)          \
    X(SQLGetInfo) X(SQLGetStmtOption) X(SQLGetTypeInfo) X(SQLParamData) X(SQLPutData)                  \
    X(SQLSetConnectOption) X(SQLSetStmtOption) X(SQLSpecialColumns) X(SQLStatistics) X(SQLTables)      \
    X(SQLBrowseConnect) X(SQLColumnPrivileges) X(SQLDataSources) X(SQLDescribeParam)                   \
    X(SQLExtendedFetch) X(SQLForeignKeys) X(SQLMoreResults) X(SQLNativeSql) X(SQLNumParams)            \
    X(SQLParamOptions) X(SQLPrimaryKeys) X(SQLProcedureColumns) X(SQLProcedures) X(SQLSetPos)          \
    X(SQLTablePrivileges) X(SQLDrivers) X(SQLBindParameter) X(SQLSetScrollOptions)
// clang-format on

#define KV_ODBC_ENTRY_ENUM(name) name,
enum class ODBCEntry : int {
    KV_ODBC_CORE_ENTRIES(KV_ODBC_ENTRY_ENUM) KV_ODBC_EXTENSION_ENTRIES(KV_ODBC_ENTRY_ENUM) Count
};
#undef KV_ODBC_ENTRY_ENUM

inline constexpr int ODBCCoreEntryCount = 23;
inline constexpr int ODBCEntryCount = static_cast<int>(ODBCEntry::Count);
static_assert(ODBCEntryCount == 56);

// The pointer type of each entry, taken from the driver manager's own declarations.
template <ODBCEntry E> struct ODBCEntrySignature;
#define KV_ODBC_ENTRY_SIGNATURE(name)                                                                        \
    template <> struct ODBCEntrySignature<ODBCEntry::name> { using type = decltype(&::name); };
KV_ODBC_CORE_ENTRIES(KV_ODBC_ENTRY_SIGNATURE)
KV_ODBC_EXTENSION_ENTRIES(KV_ODBC_ENTRY_SIGNATURE)
#undef KV_ODBC_ENTRY_SIGNATURE

class TODBCDriverManager {
public:
    // A missing entry: caption "Error" and "Unable to link function <name> in ODBC32".
    using ReportHook = std::function<void(const std::string& caption, const std::string& text)>;
    using TraceHook = std::function<void(const std::string& line)>;

    // library: a name for the system's search ("libodbc.so.2") or a path. Binds the core group,
    // then the extension group; a library that does not load leaves every entry unbound.
    TODBCDriverManager(const std::string& library, const ReportHook& report);
    ~TODBCDriverManager();
    TODBCDriverManager(const TODBCDriverManager&) = delete;
    TODBCDriverManager& operator=(const TODBCDriverManager&) = delete;

    bool Loaded() const { return library_ != nullptr; }
    // Why the library did not load; empty when it did.
    const std::string& LoadError() const { return loadError_; }
    // The address of name in the loaded library, or nullptr.
    void* LinkODBCFunction(const std::string& name) const;
    bool Bound(ODBCEntry entry) const { return entries_[Index(entry)] != nullptr; }
    static const char* EntryName(ODBCEntry entry);

    // While a trace hook is set, every call writes one line: the entry's name and its code.
    // Arguments are never traced: a connect string carries a password.
    void SetTrace(TraceHook trace) { trace_ = std::move(trace); }

    // The one way to the driver manager: calls the bound entry, or answers SQL_ERROR.
    template <ODBCEntry E, class... Args> SQLRETURN Call(Args... args) const {
        using Fn = typename ODBCEntrySignature<E>::type;
        auto fn = reinterpret_cast<Fn>(entries_[Index(E)]);
        const SQLRETURN rc = fn != nullptr ? fn(args...) : SQLRETURN(SQL_ERROR);
        if (trace_)
            Trace(E, rc, fn != nullptr);
        return rc;
    }

    SQLRETURN SQLAllocEnv(SQLHENV* env) const { return Call<ODBCEntry::SQLAllocEnv>(env); }
    SQLRETURN SQLAllocConnect(SQLHENV env, SQLHDBC* dbc) const {
        return Call<ODBCEntry::SQLAllocConnect>(env, dbc);
    }
    SQLRETURN SQLConnect(SQLHDBC dbc, SQLCHAR* dsn, SQLSMALLINT dsnLen, SQLCHAR* user, SQLSMALLINT userLen,
                         SQLCHAR* password, SQLSMALLINT passwordLen) const {
        return Call<ODBCEntry::SQLConnect>(dbc, dsn, dsnLen, user, userLen, password, passwordLen);
    }
    SQLRETURN SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* connStr, SQLSMALLINT connStrLen,
                               SQLCHAR* completed, SQLSMALLINT completedSize, SQLSMALLINT* completedLen,
                               SQLUSMALLINT completion) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLDriverConnect,
                          sqlite_backend::DriverConnect(dbc, connStr, connStrLen, completed, completedSize,
                                                        completedLen));
        return Call<ODBCEntry::SQLDriverConnect>(dbc, window, connStr, connStrLen, completed, completedSize,
                                                 completedLen, completion);
    }
    SQLRETURN SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT infoType, SQLPOINTER buffer, SQLSMALLINT bufferSize,
                         SQLSMALLINT* length) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLGetInfo,
                          sqlite_backend::GetInfo(dbc, infoType, buffer, bufferSize, length));
        return Call<ODBCEntry::SQLGetInfo>(dbc, infoType, buffer, bufferSize, length);
    }
    SQLRETURN SQLDisconnect(SQLHDBC dbc) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLDisconnect, sqlite_backend::Disconnect(dbc));
        return Call<ODBCEntry::SQLDisconnect>(dbc);
    }
    SQLRETURN SQLFreeConnect(SQLHDBC dbc) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLFreeConnect, sqlite_backend::FreeConnect(dbc));
        return Call<ODBCEntry::SQLFreeConnect>(dbc);
    }
    // SQL_AUTOCOMMIT and the other connection options of ODBC 2.
    SQLRETURN SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLSetConnectOption,
                          sqlite_backend::SetConnectOption(dbc, option, value));
        return Call<ODBCEntry::SQLSetConnectOption>(dbc, option, value);
    }
    SQLRETURN SQLFreeEnv(SQLHENV env) const { return Call<ODBCEntry::SQLFreeEnv>(env); }
    SQLRETURN SQLAllocStmt(SQLHDBC dbc, SQLHSTMT* stmt) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLAllocStmt, sqlite_backend::AllocStmt(dbc, stmt));
        return Call<ODBCEntry::SQLAllocStmt>(dbc, stmt);
    }
    SQLRETURN SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLFreeStmt, sqlite_backend::FreeStmt(stmt, option));
        return Call<ODBCEntry::SQLFreeStmt>(stmt, option);
    }
    SQLRETURN SQLSetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLULEN value) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLSetStmtOption, sqlite_backend::SetStmtOption(stmt, option, value));
        return Call<ODBCEntry::SQLSetStmtOption>(stmt, option, value);
    }
    SQLRETURN SQLGetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLPOINTER value) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLGetStmtOption, sqlite_backend::GetStmtOption(stmt, option, value));
        return Call<ODBCEntry::SQLGetStmtOption>(stmt, option, value);
    }
    SQLRETURN SQLCancel(SQLHSTMT stmt) const {
        // No call runs asynchronously: a cancel closes the result, as ODBC 2 says.
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLCancel, sqlite_backend::FreeStmt(stmt, SQL_CLOSE));
        return Call<ODBCEntry::SQLCancel>(stmt);
    }
    SQLRETURN SQLExecDirect(SQLHSTMT stmt, SQLCHAR* sql, SQLINTEGER length) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLExecDirect, sqlite_backend::ExecDirect(stmt, sql, length));
        return Call<ODBCEntry::SQLExecDirect>(stmt, sql, length);
    }
    SQLRETURN SQLPrepare(SQLHSTMT stmt, SQLCHAR* sql, SQLINTEGER length) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLPrepare, sqlite_backend::Prepare(stmt, sql, length));
        return Call<ODBCEntry::SQLPrepare>(stmt, sql, length);
    }
    SQLRETURN SQLExecute(SQLHSTMT stmt) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLExecute, sqlite_backend::Execute(stmt));
        return Call<ODBCEntry::SQLExecute>(stmt);
    }
    SQLRETURN SQLFetch(SQLHSTMT stmt) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLFetch, sqlite_backend::Fetch(stmt));
        return Call<ODBCEntry::SQLFetch>(stmt);
    }
    SQLRETURN SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLNumResultCols, sqlite_backend::NumResultCols(stmt, count));
        return Call<ODBCEntry::SQLNumResultCols>(stmt, count);
    }
    SQLRETURN SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameSize,
                             SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                             SQLSMALLINT* decimals, SQLSMALLINT* nullable) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLDescribeCol,
                          sqlite_backend::DescribeCol(stmt, column, name, nameSize, nameLength, sqlType,
                                                      columnSize, decimals, nullable));
        return Call<ODBCEntry::SQLDescribeCol>(stmt, column, name, nameSize, nameLength, sqlType, columnSize,
                                               decimals, nullable);
    }
    SQLRETURN SQLRowCount(SQLHSTMT stmt, SQLLEN* rows) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLRowCount, sqlite_backend::RowCount(stmt, rows));
        return Call<ODBCEntry::SQLRowCount>(stmt, rows);
    }
    SQLRETURN SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT completion) const {
        if (sqlite_backend::IsHandle(dbc))
            return Traced(ODBCEntry::SQLTransact, sqlite_backend::Transact(dbc, completion));
        return Call<ODBCEntry::SQLTransact>(env, dbc, completion);
    }
    SQLRETURN SQLBindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                         SQLLEN bufferSize, SQLLEN* lenPtr) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLBindCol,
                          sqlite_backend::BindCol(stmt, column, cType, buffer, bufferSize, lenPtr));
        return Call<ODBCEntry::SQLBindCol>(stmt, column, cType, buffer, bufferSize, lenPtr);
    }
    SQLRETURN SQLSetParam(SQLHSTMT stmt, SQLUSMALLINT param, SQLSMALLINT cType, SQLSMALLINT sqlType,
                          SQLULEN precision, SQLSMALLINT scale, SQLPOINTER value, SQLLEN* lenPtr) const {
        if (sqlite_backend::IsHandle(stmt))
            return Traced(ODBCEntry::SQLSetParam,
                          sqlite_backend::SetParam(stmt, param, cType, precision, value, lenPtr));
        return Call<ODBCEntry::SQLSetParam>(stmt, param, cType, sqlType, precision, scale, value, lenPtr);
    }
    SQLRETURN SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* sqlState, SQLINTEGER* nativeError,
                       SQLCHAR* message, SQLSMALLINT messageSize, SQLSMALLINT* messageLen) const {
        if (sqlite_backend::IsHandle(stmt) || (stmt == nullptr && sqlite_backend::IsHandle(dbc)))
            return Traced(ODBCEntry::SQLError, sqlite_backend::Error(dbc, stmt, sqlState, nativeError,
                                                                     message, messageSize, messageLen));
        return Call<ODBCEntry::SQLError>(env, dbc, stmt, sqlState, nativeError, message, messageSize,
                                         messageLen);
    }

private:
    static constexpr int Index(ODBCEntry entry) { return static_cast<int>(entry); }
    void Trace(ODBCEntry entry, SQLRETURN rc, bool bound) const;
    SQLRETURN Traced(ODBCEntry entry, SQLRETURN rc) const {
        if (trace_)
            Trace(entry, rc, true);
        return rc;
    }

    std::unique_ptr<TDynamicLibrary> library_;
    std::string loadError_;
    std::array<void*, ODBCEntryCount> entries_{};
    TraceHook trace_;
};

// The binding of this copy of the layer; every library deliverable has its own. It loads
// "libodbc.so.2" on first use and reports a missing entry through the warning hook of
// datalayer/general/user_message_hooks.h.
TODBCDriverManager& ODBCDriverManager();

} // namespace kv
