// The layers of a silent library deliverable.
#include "framework/core/library_layers.h"

#include <string>

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"

namespace kv {

void SetUpSilentLibraryLayers() {
    // The handlers become empty functions instead of being cleared, so a message raised further
    // down simply returns to its caller.
    MessageHooks().error = [](const std::string&) {};
    MessageHooks().warning = [](const std::string&, const std::string&) {};
    MessageHooks().log = [](const std::string&) {};
    // A reference, so the settings below land in the layer object that ODBCLayer() hands out.
    TODBCLayer& odbc = ODBCLayer();
    odbc.ShowODBCErrors = false;
    odbc.ConsoleProgram = true;
    UseSuiteConnectStrings(odbc);
    SetUpSuiteConfig(SuiteProgram::FromProcess(true));
}

} // namespace kv
