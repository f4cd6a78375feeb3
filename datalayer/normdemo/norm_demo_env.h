// A written demo norm set in use: its databases opened and the norm environment pointed at it, as
// the programs and tests that read the demo need it.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class TBufferConnections;
class TNotificationSystem;
class TODBCLayer;

// The SQLite connect string of the demo database of a data source ("m_norm", "markdb") in folder.
std::string NormDemoConnectString(const std::filesystem::path& folder, const std::string& dsn);

// Points the norm environment at the demo in folder: the layer, the notifications, the
// connections and the norm and field-module folders.
void PointNormEnvAtDemo(const std::filesystem::path& folder, TODBCLayer& layer,
                        TNotificationSystem& notifications, TBufferConnections& connections);

// Opens the norm and field databases through connections (their layer must find them, see
// NormDemoConnectString), points the norm environment at the demo in folder and sets the property
// level and the sources of the national norms, the adviser set and member.
void OpenNormDemo(const std::filesystem::path& folder, TODBCLayer& layer, TNotificationSystem& notifications,
                  TBufferConnections& connections, const std::string& member);

} // namespace kv
