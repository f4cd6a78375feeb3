// Test fixture: the RAVN source and target of RavnBufferTest with the demo norm set (norm
// database, closed and open norms) and its field database (markdb) beside them, member 4711 at
// the property level, and rows of a fixture file of fieldplan/ravn/testdata loaded before the
// field buffers are created: M_ rows into the field database, the others into the RAVN source.
// The field and norm databases are SQLite files on either target.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/db_buffer.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normdemo/demo_rows.h"
#include "datalayer/normdemo/norm_demo.h"
#include "datalayer/normdemo/norm_demo_env.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/ravn_expected_tables.h"
#include "fieldplan/ravn/ravn_fixture.h"
#include "fieldplan/transferfigures/transfer_figures.h"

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
                return NormDemoConnectString(folder, dsn);
            return conv(dsn, user, password);
        };
        OpenNormDemo(folder, layer, notifications, *connections, "4711");
        SetNiveau('E');
    }

    void TearDown() override {
        conversion.reset();
        transferFigures.reset();
        engine.reset();
        FreeDBBuffers();
        RavnBufferTest::TearDown();
    }

    // The key figures over the field buffers and the conversion context of member 4711,
    // catchment 12, harvest year 2003.
    void StartConversion() {
        engine = std::make_unique<TKeyFigureEngine>();
        engine->ConnectToBuffers();
        engine->Host().SetAar(2003);
        conversion->KeyFigures = engine.get();
        transferFigures = std::make_unique<TTransferKeyFigures>(*engine);
        conversion->TransferFigures = transferFigures.get();
        conversion->Context.OplandNr = 12;
        conversion->Context.HostAar = 2003;
        conversion->Context.EjendomId = "4711";
    }

    std::unique_ptr<TKeyFigureEngine> engine;
    std::unique_ptr<TTransferKeyFigures> transferFigures;

    // Loads the fixture files' rows and creates the field buffers over them.
    void LoadFixture(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            std::vector<TDemoRow> rows;
            std::string error;
            ASSERT_TRUE(LoadDemoRows(std::string(KV_RAVN_TESTDATA_DIR) + "/" + name,
                                     TCatalogueGeneration{FieldGeneration}, rows, error))
                << error;
            for (TDemoRow& r : rows) {
                ODBCSTMT stmt(DatabaseOf(r.Table));
                stmt.SQLInsert(r.Table, r.Record.data());
                ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[r.Table];
            }
        }
        CreateDBBuffers();
    }
    void LoadFixture(const std::string& name) { LoadFixture({name}); }

    // M_ rows, the norms of the property level among them, go into the field database, the others
    // into the RAVN source.
    ODBCdbCl& DatabaseOf(ODBCTableNo table) {
        return ODBCTableNames[table][0] == 'M' ? *connections->MarkdbConn : Source();
    }

    // Changes rows of the RAVN source, which the conversion's buffers then read anew.
    void UpdateSource(const std::string& sql) {
        Exec(Source(), sql);
        conversion->FreeConvBuffers();
        conversion->CreateConvBuffers();
    }

    // Converts the first sub-field year of 2003.
    void ConvertFirstSubFieldYear() {
        ASSERT_TRUE(conversion->ConvertSubFieldYear(
            FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, 2003).at(0)));
    }

    // The target table's rows as DumpTable gives them, without the line of column names.
    std::vector<std::string> RowsOf(ODBCTableNo table) {
        std::vector<std::string> rows = DumpTable(table);
        rows.erase(rows.begin());
        return rows;
    }

    // The target table's rows as tab-separated lines, sorted, under a line of the column names.
    std::vector<std::string> DumpTable(ODBCTableNo table) {
        return DumpRavnTable(&connections->ConvTargetConn, table, layer);
    }

    static std::vector<std::string> ExpectedLines(const std::string& name) { return RavnExpectedLines(name); }

    // Every target and link table against expected/<set>/<TABLE>.tsv.
    void ExpectTables(const std::string& set) { ExpectRavnTables(&connections->ConvTargetConn, layer, set); }
};

} // namespace kv::test
