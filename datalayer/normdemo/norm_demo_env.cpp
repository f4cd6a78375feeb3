// The demo norm set in use.
#include "datalayer/normdemo/norm_demo_env.h"

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/connect_string.h"

namespace kv {

// Connects a finished demo folder to the norm environment. OpenNormDemo opens both databases,
// points the environment at the folder and then sets user level and sources; the connections'
// layer must already resolve data source names, for which NormDemoConnectString gives the text.
std::string NormDemoConnectString(const std::filesystem::path& folder, const std::string& dsn) {
    return SQLiteConnectString(folder / (dsn + ".mdb"));
}

void PointNormEnvAtDemo(const std::filesystem::path& folder, TODBCLayer& layer,
                        TNotificationSystem& notifications, TBufferConnections& connections) {
    TNormEnv& env = NormEnv();
    // Only addresses are stored, so the three objects must live until the environment is reset or
    // pointed elsewhere.
    env.Layer = &layer;
    env.Notifications = &notifications;
    env.Connections = &connections;
    env.NormerDir = (folder / "normer").string() + "/";
    env.FieldModuleDir = (folder / "mark").string() + "/";
}

void OpenNormDemo(const std::filesystem::path& folder, TODBCLayer& layer, TNotificationSystem& notifications,
                  TBufferConnections& connections, const std::string& member) {
    connections.OpenMNorm();
    connections.OpenMarkdb();
    PointNormEnvAtDemo(folder, layer, notifications, connections);
    NormEnv().UserLevel = 'E';
    SetKilde("QV", "ABC03", member);
}

} // namespace kv
