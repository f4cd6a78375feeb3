// The direct SQLite backend behind the driver manager's entries: the connection and statement
// handles of a connection that ODBCdbCl opens on a SQLite file, and the ODBC entries the layer
// calls, answered through the SQLite C API.
//
// The backend's handles are odd addresses (an object's address plus one), which no driver
// manager's handle is, so that the driver manager's binding tells them apart at no cost and the
// layer above sees handles and return codes only.
#pragma once

#include <sql.h>

#include <cstdint>

namespace kv::sqlite_backend {

inline bool IsHandle(const void* handle) {
    return (reinterpret_cast<std::uintptr_t>(handle) & 1) != 0;
}

// A connection handle not yet connected.
SQLHDBC AllocConnect();

SQLRETURN DriverConnect(SQLHDBC dbc, const SQLCHAR* connStr, SQLSMALLINT connStrLen, SQLCHAR* completed,
                        SQLSMALLINT completedSize, SQLSMALLINT* completedLen);
// SQL_DBMS_NAME ("SQLite") and SQL_DBMS_VER (SQLite's version).
SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT infoType, SQLPOINTER buffer, SQLSMALLINT bufferSize,
                  SQLSMALLINT* length);
// SQL_AUTOCOMMIT only.
SQLRETURN SetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value);
SQLRETURN Transact(SQLHDBC dbc, SQLUSMALLINT completion);
SQLRETURN Disconnect(SQLHDBC dbc);
SQLRETURN FreeConnect(SQLHDBC dbc);

SQLRETURN AllocStmt(SQLHDBC dbc, SQLHSTMT* stmt);
// SQL_DROP frees the handle; SQL_CLOSE, SQL_UNBIND and SQL_RESET_PARAMS as ODBC says.
SQLRETURN FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option);
// The statement option of our own (in ODBC's range for a driver's) that has the statement's
// selects step each row from the file as it is fetched, outside a transaction too, instead of
// reading the whole result at execute: 1 on, 0 off (the default). The file stays locked for
// reading until the last row is fetched or the result closed.
inline constexpr SQLUSMALLINT RowsAsFetchedOption = 0x4000;
// RowsAsFetchedOption only.
SQLRETURN SetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLULEN value);
// The statement option of our own, read only, that names the description of the prepared
// statement's result columns (SQLDescribeCol's names and types): a number the process gives no
// other description, so that a caller that checked a result with this number has checked this one.
// SQLite describes a statement anew each time it prepares it again (after its table changed).
inline constexpr SQLUSMALLINT ResultDescriptionOption = 0x4001;
// ResultDescriptionOption only; value: an SQLULEN.
SQLRETURN GetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLPOINTER value);
SQLRETURN Prepare(SQLHSTMT stmt, const SQLCHAR* sql, SQLINTEGER length);
SQLRETURN ExecDirect(SQLHSTMT stmt, const SQLCHAR* sql, SQLINTEGER length);
SQLRETURN Execute(SQLHSTMT stmt);
SQLRETURN Fetch(SQLHSTMT stmt);
SQLRETURN RowCount(SQLHSTMT stmt, SQLLEN* rows);
SQLRETURN NumResultCols(SQLHSTMT stmt, SQLSMALLINT* count);
// Name and SQL type of a result column; size, decimals and nullability are answered 0, 0 and
// SQL_NULLABLE_UNKNOWN.
SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameSize,
                      SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                      SQLSMALLINT* decimals, SQLSMALLINT* nullable);
SQLRETURN BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferSize,
                  SQLLEN* indicator);
SQLRETURN SetParam(SQLHSTMT stmt, SQLUSMALLINT param, SQLSMALLINT cType, SQLULEN precision, SQLPOINTER value,
                   SQLLEN* length);

// The next diagnostic record of the statement, else of the connection (ODBC 2's SQLError).
SQLRETURN Error(SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                SQLSMALLINT messageSize, SQLSMALLINT* messageLen);

} // namespace kv::sqlite_backend
