// The data layer of the transfer libraries' tests.
#include "framework/membertesting/member_norm_environment.h"

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"

namespace kvtest {

// Fills the layer before the connections are made from it, and makes both before the norm
// environment gets their addresses. Those are plain pointers to this object's members, so it must
// outlive any use of the environment. The folders are looked up here, so the suite configuration
// must be in place first.
MemberNormEnvironment::MemberNormEnvironment(bool checkNotifications)
    : notifications_(std::make_unique<kv::TNotificationSystem>(checkNotifications)) {
    layer_.Catalogue = kv::TCatalogueGeneration{kv::FieldGeneration};
    layer_.GetODBCConnectString = kv::SuiteConnectString;
    connections_ = std::make_unique<kv::TBufferConnections>(layer_, kv::TODBCLogin{});
    kv::MessageHooks().error = [this](const std::string& text) { errors_.push_back(text); };
    kv::MessageHooks().log = [](const std::string&) {};
    kv::ResetNormEnv();
    kv::TNormEnv& env = kv::NormEnv();
    env.Layer = &layer_;
    env.Notifications = notifications_.get();
    env.Connections = connections_.get();
    env.IsLibrary = true;
    env.UserLevel = 'E';
    env.NormerDir = kv::GetNormerDir();
    env.FieldModuleDir = kv::GetModuleDir("mark");
    kv::ResetNormLevels();
    kv::SetNiveau('E');
}

MemberNormEnvironment::~MemberNormEnvironment() {
    try {
        // The buffers are freed while connections and environment still stand. An exception may
        // not leave a destructor, as that would end the process.
        kv::FreeDBBuffers();
    } catch (...) {
        // The buffers go with the process's data layer state below all the same.
    }
    connections_.reset();
    kv::ResetNormEnv();
    kv::ResetNormLevels();
    // The error hook holds this object's address, so it must be gone before errors_ is destroyed.
    kv::ResetMessageHooks();
}

} // namespace kvtest
