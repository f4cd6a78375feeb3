// Test fixture: m_norm and markdb made from the catalogue in a fresh folder, the connections
// open, the norm environment pointed at them, and the registry created.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_statement.h"
#include "testing/temp_folder.h"
#include "tools/kvschema/schema_database.h"

namespace kv::test {

inline TDateRec D(int y, int m, int d) {
    return {static_cast<int16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
}

class NormBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<kvtest::TempFolder>("kv_norm_");
        folder = temp->Path();
        std::filesystem::create_directories(folder / "normer" / "mark");
        std::filesystem::create_directories(folder / "mark" / "data");
        for (const char* kind : {"m_norm", "markdb"}) {
            std::string error;
            ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration,
                                             folder / (std::string(kind) + ".mdb"), error))
                << error;
        }
        MessageHooks().error = [this](const std::string& text) { boxes.push_back(text); };
        MessageHooks().log = [](const std::string&) {};
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(folder / (dsn + ".mdb"));
        };
        connections = std::make_unique<TBufferConnections>(layer, TODBCLogin{});
        connections->OpenMNorm();
        connections->OpenMarkdb();
        ResetNormEnv();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = connections.get();
        env.NormerDir = (folder / "normer").string() + "/";
        env.FieldModuleDir = (folder / "mark").string() + "/";
        env.Warning = [this](const std::string& text) { warnings.push_back(text); };
    }

    void TearDown() override {
        FreeDBBuffers();
        connections.reset();
        ResetNormEnv();
        ResetMessageHooks();
        temp.reset();
    }

    // Level and sources first: buffers take their connection at creation.
    void Create(char level) {
        SetNiveau(level);
        CreateDBBuffers();
    }

    template <class T> void Put(std::unique_ptr<ODBCdbCl>& db, ODBCTableNo table, T rec) {
        ODBCSTMT stmt(*db);
        stmt.SQLInsert(table, &rec);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }
    template <class T> void PutNorm(ODBCTableNo table, T rec) { Put(connections->MNormConn, table, rec); }
    template <class T> void PutMark(ODBCTableNo table, T rec) { Put(connections->MarkdbConn, table, rec); }

    std::unique_ptr<kvtest::TempFolder> temp;
    std::filesystem::path folder;
    TODBCLayer layer;
    TNotificationSystem notifications;
    std::unique_ptr<TBufferConnections> connections;
    std::vector<std::string> boxes;
    std::vector<std::string> warnings;
};

// An open-norm row's common head.
template <class T> void OpenHead(T& r, int32_t normNr, int32_t partNr, char level, const char* source,
                                 TDateRec from = D(2000, 1, 1), TDateRec to = D(2099, 12, 31)) {
    fr::TRec_M_STDPLAN raw{};
    raw.SPL_NORMNR = normNr;
    raw.SPL_PARTINR = partNr;
    raw.SPL_NIVEAU[0] = level;
    raw.SPL_NORMTID = from;
    raw.SPL_SLUTTID = to;
    PutFieldText(raw.SPL_KILDE, source);
    constexpr size_t head = offsetof(fr::TRec_M_STDPLAN, SPL_KILDE) + sizeof raw.SPL_KILDE;
    static_assert(sizeof(T) >= head);
    std::memcpy(static_cast<void*>(&r), &raw, head);
}

} // namespace kv::test
