// Which connect strings the layer serves itself through the SQLite C API: those that name the
// SQLite3 driver and a database file, and no data source. Everything else, and every SQLite
// connection while SQLiteThroughODBC is on, goes to the driver manager.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class TODBCLayer;

struct TSQLiteConnectTarget {
    std::filesystem::path File;
    bool MustExist = false;     // NoCreat=1
    int BusyTimeoutMs = 100000; // the SQLite3 driver's default
    // Why the Database attribute names no file the layer can open; empty when it does.
    std::string Error;
};

// The environment variable that sends SQLite connections through unixODBC for a test run.
inline constexpr const char* SQLiteThroughODBCVariable = "KORVANE_SQLITE_ODBC";

// The layer's SQLiteThroughODBC setting, or the environment variable set to anything but "0".
bool SendsSQLiteThroughODBC(const TODBCLayer& layer);

// The file of a connect string that names DRIVER=SQLite3 (any case, braces allowed) and no DSN
// or FILEDSN, with its NoCreat and Timeout; nothing for any other connect string. A Database
// that is a "file:" URI is decoded; a URI with a query or a host is refused (Error).
std::optional<TSQLiteConnectTarget> SQLiteConnectTarget(std::string_view connStr);

} // namespace kv
