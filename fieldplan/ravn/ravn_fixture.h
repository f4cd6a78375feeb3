// Test fixture: the RAVN source (wmt_fra) and target (wmt_til) made from the catalogue, the
// conversion connections open, the norm environment pointed at them and a conversion object with
// its log in a fresh norm folder.
//
// SQLite: two files made by CreateSchemaDatabase. PostgreSQL (KV_ODBC_TEST_POSTGRES): the
// target in the test's schema, the source in a second schema of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/test_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/server_kind_database.h"
#include "platform/date_time.h"

namespace kv::test {

// Gives each test a source and a target database of its own and a conversion object working over
// them. SetUp builds in a fixed order: the connect string hook, the two databases, the
// connections, the norm environment, then the conversion with its log; TearDown releases the
// conversion before the connections it was made over. Both the databases and the connections find
// their files or schemas through the hook. Tests write rows with Exec, Put and the parameter
// helpers and check results with Rows, Int and Kv3. RavnBufferTest adds the conversion's buffers
// for tests that need them.
class RavnDatabaseTest : public OdbcBackendTest {
protected:
    void SetUp() override {
        OdbcBackendTest::SetUp();
        // A skip in the base's SetUp returns only from that method, so it has to be asked for here
        // before anything is built.
        if (IsSkipped())
            return;
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        // The log is opened in the normer folder at the end of SetUp, so the folder is made first.
        std::filesystem::create_directories(folder / "normer" / "ZUZI");
#ifdef KV_ODBC_TEST_POSTGRES
        // A non-empty name also tells TearDown that there is a schema to drop.
        sourceSchema = schema + "_fra";
        {
            // The schema is made over a separate connection, because wmt_fra's search path names
            // it and MakeDatabase creates its tables there.
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(serverConnect);
            ASSERT_TRUE(admin.Succeeded());
            ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("CREATE SCHEMA " + sourceSchema);
        }
        // Both names lead to the same server; only the search path keeps the source's tables apart
        // from the target's, which have the same names.
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            if (dsn == "wmt_fra")
                return serverConnect + ";ConnSettings=SET search_path TO " + sourceSchema;
            if (dsn == "wmt_til")
                return connectString;
            return std::nullopt;
        };
#else
        // The file name must agree with the one MakeDatabase builds: "wmt_fra" gives wmt_fra.mdb
        // in the test's folder.
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            if (dsn == "wmt_fra" || dsn == "wmt_til")
                return SQLiteConnectString(folder / (dsn + ".mdb"));
            return std::nullopt;
        };
#endif
        // No connections exist yet, so these two calls neither close nor reopen them; they are
        // opened just below.
        MakeDatabase("wmt_fra", FieldGeneration);
        MakeDatabase("wmt_til", FieldGeneration);
        connections = std::make_unique<TBufferConnections>(layer, TODBCLogin{});
        connections->OpenConvConnections();
        // Settings of an earlier test are cleared first. The environment then holds plain pointers
        // to this fixture's members, which is why TearDown resets it again.
        ResetNormEnv();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = connections.get();
        conversion = std::make_unique<TRavnConversion>(*connections);
        conversion->ProgramVersionText = "1.2.3.4";
        // A fixed clock, 5 November 2003 at 14:07, and a fixed version text keep the output the
        // same from run to run.
        conversion->Log.Clock = [] { return EncodeDate(2003, 11, 5) + EncodeTime(14, 7, 0, 0); };
        // Clock and sink are set before Open, so that lines written from the opening on reach
        // logLines with the fixed time.
        conversion->Log.LineSink = [this](const std::string& line) { logLines.push_back(line); };
        conversion->Log.Open((folder / "normer").string());
    }

    void TearDown() override {
        // Boxes and log lines are printed only for a failed test.
        if (HasFailure()) {
            for (const std::string& box : boxes)
                std::cerr << "box shown: " << box << "\n";
            for (const std::string& line : logLines)
                std::cerr << "log: " << line << "\n";
        }
        conversion.reset();
        connections.reset();
        ResetNormEnv();
        ResetNormLevels();
#ifdef KV_ODBC_TEST_POSTGRES
        // The name is still empty when SetUp was skipped, and then there is nothing to drop.
        if (!sourceSchema.empty()) {
            // Raising is turned off so that an error while dropping the schema does not interrupt
            // the rest of the teardown.
            layer.RaiseODBCErrors = false;
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(serverConnect);
            ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("DROP SCHEMA " + sourceSchema + " CASCADE");
        }
#endif
        OdbcBackendTest::TearDown();
    }

    // A fresh database of the kind in the generation, with its version rows; the connections are
    // closed meanwhile when they are open.
    void MakeDatabase(const char* kind, TSchemaGeneration gen) {
        if (connections)
            connections->CloseConvConnections();
        // The kind must be one the catalogue knows, since the result is dereferenced unchecked.
        const TDatabaseKind& k = *FindDatabaseKind(kind);
#ifdef KV_ODBC_TEST_POSTGRES
        ODBCdbCl db(std::string(kind), "admin", "", layer);
        ASSERT_TRUE(db.Succeeded());
        std::string error;
        ASSERT_TRUE(CreateServerKindDatabase(db, k, gen, error)) << error;
#else
        const std::filesystem::path file = folder / (std::string(kind) + ".mdb");
        // Removing a file that does not exist is no error, so the first call and a later rebuild
        // take the same path.
        std::filesystem::remove(file);
        std::string error;
        ASSERT_TRUE(CreateSchemaDatabase(k, gen, file, error)) << error;
#endif
        if (connections)
            connections->OpenConvConnections();
    }

    ODBCdbCl& Source() {
        return *connections->ConvSourceConn;
    }
    ODBCdbCl& Target() {
        return *connections->ConvTargetConn;
    }

    // A failed ASSERT returns from this helper only; the test is marked as failed but runs on. The
    // same holds for Put and PutParameter.
    void Exec(ODBCdbCl& db, const std::string& sql) {
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect(sql);
        ASSERT_TRUE(stmt.Succeeded()) << sql;
    }

    // T must be the record type of the table, because SQLInsert gets only an address and the
    // compiler cannot check the match.
    template <class T> void Put(ODBCdbCl& db, ODBCTableNo table, T rec) {
        ODBCSTMT stmt(db);
        stmt.SQLInsert(table, &rec);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }

    // The where argument is put into the statement as it stands and so includes the word "where".
    // The result stays -1 when the query delivers no value.
    int32_t Rows(ODBCdbCl& db, ODBCTableNo table, const std::string& where = "") {
        int32_t n = -1;
        TDynSQL query("count", db);
        query.AddColumn("n", &n, 'I');
        query.Execute(std::string("select count(*) from ") + ODBCTableNames[table] + " " + where);
        return n;
    }

    // One integer of the first row a query gives; -1 when it gives none.
    int32_t Int(ODBCdbCl& db, const std::string& sql) {
        int32_t n = -1;
        TDynSQL query("int", db);
        query.AddColumn("n", &n, 'I');
        query.Execute(sql);
        return n;
    }

    // A parameter row (code, name, integer value, real value) of the target or the source.
    void PutParameter(ODBCdbCl& db, ODBCTableNo table, int32_t code, int32_t value) {
        // Columns are addressed by position: 0 is the code, 2 the integer and 3 the real value.
        // Column 1, the name, keeps what InitRecord gave it.
        const TTableLayout& l = *FindTableLayout(FieldGeneration, table);
        std::vector<uint8_t> rec(static_cast<size_t>(l.RecordSize));
        InitRecord(TCatalogueGeneration{FieldGeneration}, table, rec.data());
        std::memcpy(rec.data() + l.Columns[0].Offset, &code, sizeof code);
        std::memcpy(rec.data() + l.Columns[2].Offset, &value, sizeof value);
        // The value is stored in both forms, so 5 is written as the integer 5 and as 5.0.
        const double real = value;
        std::memcpy(rec.data() + l.Columns[3].Offset, &real, sizeof real);
        ODBCSTMT stmt(db);
        stmt.SQLInsert(table, rec.data());
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }
    void PutKv3(int32_t code, int32_t value) {
        PutParameter(Target(), KO_KV3_PARAMETER, code, value);
    }
    void PutRavn(int32_t code, int32_t value) {
        PutParameter(Source(), KO_RAVN_PARAMETER, code, value);
    }
    // The result -1 means that the code has no row, so a stored -1 looks the same.
    int32_t Kv3(int32_t code) {
        return Int(Target(),
                   "select DKKV3_I_VAL from KO_KV3_PARAMETER where DKKV3_KODE = " + std::to_string(code));
    }

    TNotificationSystem notifications;
    std::unique_ptr<TBufferConnections> connections;
    std::unique_ptr<TRavnConversion> conversion;
    std::vector<std::string> logLines;
    std::string sourceSchema;
};

// The same with the conversion's buffer set created.
class RavnBufferTest : public RavnDatabaseTest {
protected:
    void SetUp() override {
        RavnDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // A test that changes source rows after this point can free and create the buffers again,
        // as UpdateSource of RavnFieldTest does.
        conversion->CreateConvBuffers();
    }
};

} // namespace kv::test
