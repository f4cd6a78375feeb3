// Test fixture: m_norm and markdb made from the catalogue in a fresh folder, the connections
// open, the norm environment pointed at them, and the registry created.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/test_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "testing/temp_folder.h"

namespace kv::test {

// On SQLite m_norm and markdb are two files made by CreateSchemaDatabase; on PostgreSQL (the
// build with KV_ODBC_TEST_POSTGRES) both data sources are the test's one schema, holding the
// tables of both kinds.
class NormBufferTest : public OdbcBackendTest {
protected:
    // Builds from the ground up: folder, databases, connections, environment. It creates no
    // buffers; each test calls Create once its rows and sources are in place.
    void SetUp() override {
        OdbcBackendTest::SetUp();
        // The base class may have skipped the test, and a skip does not stop this method by
        // itself.
        if (IsSkipped())
            return;
        temp = std::make_unique<kvtest::TempFolder>("kv_norm_");
        folder = temp->Path();
        std::filesystem::create_directories(folder / "normer" / "mark");
        std::filesystem::create_directories(folder / "mark" / "data");
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
#ifdef KV_ODBC_TEST_POSTGRES
        {
            ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
            db.DriverConnect(connectString);
            ASSERT_TRUE(db.Succeeded());
            std::vector<ODBCTableNo> tables;
            // Both kinds share one schema here, so a table that belongs to both must be listed
            // once or its second creation would fail.
            for (const char* kind : {"m_norm", "markdb"})
                for (ODBCTableNo t : DatabaseTables(*FindDatabaseKind(kind), FieldGeneration))
                    if (std::find(tables.begin(), tables.end(), t) == tables.end())
                        tables.push_back(t);
            for (ODBCTableNo t : tables) {
                ODBCSTMT stmt(db);
                stmt.SQLCreateTable(t);
                ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[t];
            }
        }
        layer.GetODBCConnectString = [this](const std::string&, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            return connectString;
        };
#else
        for (const char* kind : {"m_norm", "markdb"}) {
            std::string error;
            ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration,
                                             folder / (std::string(kind) + ".mdb"), error))
                << error;
        }
        // A data source name becomes the file of that name in the folder, so "markdb" opens
        // markdb.mdb.
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(folder / (dsn + ".mdb"));
        };
#endif
        connections = std::make_unique<TBufferConnections>(layer, TODBCLogin{});
        connections->OpenMNorm();
        connections->OpenMarkdb();
        // Clears what an earlier test may have left before the new pointers go in; those pointers
        // refer to members of this fixture and must not outlive it.
        ResetNormEnv();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = connections.get();
        env.NormerDir = (folder / "normer").string() + "/";
        env.FieldModuleDir = (folder / "mark").string() + "/";
        // Warnings are gathered apart from boxes, so a test can check the two separately.
        env.Warning = [this](const std::string& text) { warnings.push_back(text); };
    }

    // Runs after a skipped SetUp too, when the pointers are still null and no buffer exists; the
    // calls here accept that.
    void TearDown() override {
        if (HasFailure())
            for (const std::string& box : boxes)
                std::cerr << "box shown: " << box << "\n";
        // The buffers go before the connections they took at creation, and the environment is
        // reset only then, because FreeDBBuffers reads its key-figure hook.
        FreeDBBuffers();
        connections.reset();
        ResetNormEnv();
        // The folder goes after the connections, which held its database files open.
        temp.reset();
        OdbcBackendTest::TearDown();
    }

    // Level and sources first: buffers take their connection at creation.
    void Create(char level) {
        SetNiveau(level);
        CreateDBBuffers();
    }

    // Takes the record by value, so the caller's copy stays as it was and can serve as a search
    // key later. A failing ASSERT leaves only this helper; the calling test goes on.
    template <class T> void Put(std::unique_ptr<ODBCdbCl>& db, ODBCTableNo table, T rec) {
        ODBCSTMT stmt(*db);
        stmt.SQLInsert(table, &rec);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }
    template <class T> void PutNorm(ODBCTableNo table, T rec) { Put(connections->MNormConn, table, rec); }
    template <class T> void PutMark(ODBCTableNo table, T rec) { Put(connections->MarkdbConn, table, rec); }

    std::unique_ptr<kvtest::TempFolder> temp;
    std::filesystem::path folder;
    TNotificationSystem notifications;
    std::unique_ptr<TBufferConnections> connections;
    std::vector<std::string> warnings;
};

// An open-norm row's common head.
template <class T> void OpenHead(T& r, int32_t normNr, int32_t partNr, char level, const char* source,
                                 TDateRec from = D(2000, 1, 1), TDateRec to = D(2099, 12, 31)) {
    // Uses M_STDPLAN as the pattern for the head that the open-norm tables share: the fields are
    // set by name in its struct and then copied as one block over the start of r.
    auto raw = NullRec<fr::TRec_M_STDPLAN>(M_STDPLAN);
    raw.SPL_NORMNR = normNr;
    raw.SPL_PARTINR = partNr;
    raw.SPL_NIVEAU[0] = level;
    raw.SPL_NORMTID = from;
    raw.SPL_SLUTTID = to;
    PutFieldText(raw.SPL_KILDE, source);
    // The block runs from the record's first byte to the end of the source field; whatever r holds
    // after it is kept.
    constexpr size_t head = offsetof(fr::TRec_M_STDPLAN, SPL_KILDE) + sizeof raw.SPL_KILDE;
    // Checks only that T is large enough. That T begins with the same fields at the same offsets
    // is for the caller to ensure.
    static_assert(sizeof(T) >= head);
    std::memcpy(static_cast<void*>(&r), &raw, head);
}

} // namespace kv::test
