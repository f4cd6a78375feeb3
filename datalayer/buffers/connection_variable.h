// The address of a connection variable, which table buffers keep instead of the connection.
#pragma once

#include <memory>

#include "datalayer/odbc/odbc_connection.h"

namespace kv {

// A buffer reads the variable at each access, so a connection opened, closed or replaced after
// the buffer was made is the one it uses. nullptr: the buffer has no database at all.
using TConnVar = const std::unique_ptr<ODBCdbCl>*;

} // namespace kv
