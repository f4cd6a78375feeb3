// The data layer's connect strings from the suite's settings.
#include "framework/core/suite_connect_strings.h"

#include <optional>
#include <string>

#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"

namespace kv {

void UseSuiteConnectStrings(TODBCLayer& odbc) {
    odbc.GetODBCConnectString = [](const std::string& dsn, const std::string& uid,
                                   const std::string& pwd) -> std::optional<std::string> {
        std::string connect;
        if (!GetODBCConnectString(connect, dsn, uid, pwd))
            return std::nullopt;
        return connect;
    };
    odbc.SQLiteThroughODBC = [] { return SuiteConfig().SQLiteThroughODBC(); };
}

} // namespace kv
