// An export library's data layer.
#include "transfer/common/library_data_layer.h"

#include <optional>
#include <string>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "transfer/common/open_ejd_db.h"

namespace kv {

TLibraryDataLayer::TLibraryDataLayer() : notifications_(std::make_unique<TNotificationSystem>(true)) {
    layer_.Catalogue = TCatalogueGeneration{FieldGeneration};
    // No box can show an ODBC failure's reason: it goes into the raised text, to the caller.
    layer_.ShowODBCErrors = false;
    layer_.ConsoleProgram = true;
    layer_.GetODBCConnectString = kv::SuiteConnectString;
    connections_ = std::make_unique<TBufferConnections>(layer_, TODBCLogin{});
    MessageHooks().error = [](const std::string&) {};
    MessageHooks().log = [](const std::string&) {};
    ResetNormEnv();
    TNormEnv& env = NormEnv();
    env.Layer = &layer_;
    env.Notifications = notifications_.get();
    env.Connections = connections_.get();
    env.IsLibrary = true;
    env.UserLevel = 'E';
    env.NormerDir = GetNormerDir();
    env.FieldModuleDir = GetModuleDir("mark");
    ResetNormLevels();
    SetNiveau('E');
}

TLibraryDataLayer::~TLibraryDataLayer() {
    try {
        CloseEjdDb();
    } catch (...) {
        // Unloading goes on: the process's data layer state is put back below all the same.
    }
    connections_.reset();
    ResetNormEnv();
    ResetNormLevels();
    ResetMessageHooks();
}

} // namespace kv
