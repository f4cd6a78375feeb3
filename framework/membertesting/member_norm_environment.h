// Test support: the data layer of a library that reads a member's field plan, as its start sets it
// up: the ODBC layer on CONFIG.INI's connect strings, the notification hub, the buffer connections
// and the norm environment's folders from the suite configuration, at level E.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kvtest {

class MemberNormEnvironment {
public:
    // The suite configuration must already point at the base folder. The hub checks its
    // invariants when checkNotifications is set, as in the export libraries.
    explicit MemberNormEnvironment(bool checkNotifications = true);
    // Frees the buffers, closes the connections and puts the norm environment, levels and
    // message hooks back to their start values.
    ~MemberNormEnvironment();
    MemberNormEnvironment(const MemberNormEnvironment&) = delete;
    MemberNormEnvironment& operator=(const MemberNormEnvironment&) = delete;

    kv::TODBCLayer& Layer() { return layer_; }
    kv::TNotificationSystem& Notifications() { return *notifications_; }
    kv::TBufferConnections& Connections() { return *connections_; }
    // The texts the error hook received.
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    kv::TODBCLayer layer_;
    std::unique_ptr<kv::TNotificationSystem> notifications_;
    std::unique_ptr<kv::TBufferConnections> connections_;
    std::vector<std::string> errors_;
};

} // namespace kvtest
