// Test fixture: the RAVN source and target of RavnBufferTest with the demo norm set (norm
// database, closed and open norms) and its field database (markdb) beside them, member 4711 at
// the property level, and rows of a fixture file of fieldplan/ravn/testdata loaded before the
// field buffers are created: M_ rows into the field database, the others into the RAVN source.
// SQLite only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "fieldplan/ravn/ravn_fixture.h"
#include "tools/kvnormdemo/demo_rows.h"
#include "tools/kvnormdemo/norm_demo.h"

namespace kv::test {

class RavnFieldTest : public RavnBufferTest {
protected:
    void SetUp() override {
        RavnBufferTest::SetUp();
        if (IsSkipped())
            return;
        // The demo norm set gives the closed norms and the norm database; it leaves the norm
        // environment at its start values, so the base's settings are made again.
        std::string error;
        ASSERT_TRUE(WriteNormDemo(folder, KV_DEMODATA_DIR, error)) << error;
        const auto conv = layer.GetODBCConnectString;
        layer.GetODBCConnectString = [this, conv](const std::string& dsn, const std::string& user,
                                                  const std::string& password) -> std::optional<std::string> {
            if (dsn == "markdb" || dsn == "m_norm")
                return SQLiteConnectString(folder / (dsn + ".mdb"));
            return conv(dsn, user, password);
        };
        connections->OpenMNorm();
        connections->OpenMarkdb();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = connections.get();
        env.NormerDir = (folder / "normer").string() + "/";
        env.FieldModuleDir = (folder / "mark").string() + "/";
        env.UserLevel = 'E';
        SetKilde("QV", "ABC03", "4711");
        SetNiveau('E');
    }

    void TearDown() override {
        FreeDBBuffers();
        RavnBufferTest::TearDown();
    }

    // Loads the fixture file's rows and creates the field buffers over them.
    void LoadFixture(const std::string& name) {
        std::vector<TDemoRow> rows;
        std::string error;
        ASSERT_TRUE(LoadDemoRows(std::string(KV_RAVN_TESTDATA_DIR) + "/" + name,
                                 TCatalogueGeneration{FieldGeneration}, rows, error))
            << error;
        for (TDemoRow& r : rows) {
            ODBCdbCl& db = ODBCTableNames[r.Table][0] == 'M' ? *connections->MarkdbConn : Source();
            ODBCSTMT stmt(db);
            stmt.SQLInsert(r.Table, r.Record.data());
            ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[r.Table];
        }
        CreateDBBuffers();
    }
};

} // namespace kv::test
