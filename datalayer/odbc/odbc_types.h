// The ODBC types the layer's interfaces speak, without the driver manager's headers.
#pragma once

#include <cstdint>

// A table's place in the catalogue: the catalogue's own enum, one type for the whole suite.
#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

// The result of every ODBC call and of every statement operation.
using RETCODE = int16_t;
using HENV = void*;
using HDBC = void*;
using HSTMT = void*;
// Lengths and indicators are 64 bits wide on Linux.
using SQLLEN = long;
using SQLULEN = unsigned long;

// The ODBC 2.x codes the layer tells apart.
inline constexpr RETCODE ODBCSuccess = 0;
inline constexpr RETCODE ODBCSuccessWithInfo = 1;
inline constexpr RETCODE ODBCNeedData = 99;
inline constexpr RETCODE ODBCNoDataFound = 100;
inline constexpr RETCODE ODBCError = -1;
inline constexpr RETCODE ODBCInvalidHandle = -2;
// The layer's own codes for the Access driver's native errors -1605 and -1613.
inline constexpr RETCODE ODBCNative1605Code = 101;
inline constexpr RETCODE ODBCNative1613Code = 102;

} // namespace kv
