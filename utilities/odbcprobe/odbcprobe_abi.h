// OdbcProbe.so: whether the SQLite3 ODBC driver, which every database of the suite can use
// through unixODBC, is installed.
#pragma once

#include <cstdint>

extern "C" {
// 1 when the ODBC installer library lists a driver named "SQLite3" (any case), else 0.
__attribute__((visibility("default"))) int32_t ODBCdriverOk();
}
