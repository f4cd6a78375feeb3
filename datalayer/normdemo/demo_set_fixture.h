// Test fixture: the demo norm set and the demo member's field database of this build's
// generation in a fresh folder, both connections open and the norm environment pointed at them
// (user level E, sources QV, ABC03 and member 1234). The buffers are the test's to create.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normdemo/norm_demo.h"
#include "datalayer/normdemo/norm_demo_env.h"
#include "testing/temp_folder.h"

namespace kv::test {

class DemoSetTest : public ::testing::Test {
protected:
    // The demo goes into the fresh folder, or into a folder of that name inside it.
    explicit DemoSetTest(const std::string& subFolder = {})
        : demo(subFolder.empty() ? temp.Path() : temp / subFolder) {}

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteNormDemo(demo, KV_DEMODATA_DIR, error)) << error;
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            return NormDemoConnectString(demo, dsn);
        };
        connections = std::make_unique<TBufferConnections>(layer, TODBCLogin{});
        OpenNormDemo(demo, layer, notifications, *connections, "1234");
    }
    void TearDown() override {
        FreeDBBuffers();
        connections.reset();
        ResetNormEnv();
    }

    kvtest::TempFolder temp{"kv_demoset_"};
    const std::filesystem::path demo;
    TODBCLayer layer;
    TNotificationSystem notifications;
    std::unique_ptr<TBufferConnections> connections;
};

} // namespace kv::test
