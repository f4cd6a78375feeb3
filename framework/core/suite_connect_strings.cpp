// The data layer's connect strings from the suite's settings.
#include "framework/core/suite_connect_strings.h"

#include <optional>
#include <string>

#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"

namespace kv {

// Turns the lookup that answers with a bool and an out parameter into an optional, and installs it
// together with the SQLite setting as hooks on a data layer object; the SQLite hook asks
// SuiteConfig() at each call.
std::optional<std::string> SuiteConnectString(const std::string& dsn, const std::string& uid,
                                              const std::string& pwd) {
    std::string connect;
    if (!GetODBCConnectString(connect, dsn, uid, pwd))
        return std::nullopt;
    return connect;
}

void UseSuiteConnectStrings(TODBCLayer& odbc) {
    odbc.GetODBCConnectString = SuiteConnectString;
    odbc.SQLiteThroughODBC = [] { return SuiteConfig().SQLiteThroughODBC(); };
}

} // namespace kv
