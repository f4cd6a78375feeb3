// The layers of a silent library deliverable.
#include "framework/core/library_layers.h"

#include <optional>
#include <string>

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"

namespace kv {

void SetUpSilentLibraryLayers() {
    MessageHooks().error = [](const std::string&) {};
    MessageHooks().warning = [](const std::string&, const std::string&) {};
    MessageHooks().log = [](const std::string&) {};
    TODBCLayer& odbc = ODBCLayer();
    odbc.ShowODBCErrors = false;
    odbc.ConsoleProgram = true;
    odbc.GetODBCConnectString = [](const std::string& dsn, const std::string& uid,
                                   const std::string& pwd) -> std::optional<std::string> {
        std::string connect;
        if (!GetODBCConnectString(connect, dsn, uid, pwd))
            return std::nullopt;
        return connect;
    };
    odbc.SQLiteThroughODBC = [] { return SuiteConfig().SQLiteThroughODBC(); };
    SetUpSuiteConfig(SuiteProgram::FromProcess(true));
}

} // namespace kv
