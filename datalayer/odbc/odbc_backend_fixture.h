// Test fixture: a fresh database per test on one of three backends. SQLite through the layer's
// own SQLite connection by default; SQLite through unixODBC and the SQLite3 driver when
// KORVANE_SQLITE_ODBC is set (ctest runs the data tests once more so); PostgreSQL through
// unixODBC in the build of the tests with KV_ODBC_TEST_POSTGRES.
//
// SQLite: an empty file in a fresh temporary folder. PostgreSQL: the server of
// KORVANE_PG_CONNECT (tools/pg_test_cluster.sh starts one), with a fresh schema per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "testing/temp_folder.h"

namespace kv::test {

inline std::string UniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

class OdbcBackendTest : public ::testing::Test {
protected:
    static constexpr const char* DataSource = "testdb";

    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { boxes.push_back(text); };
        MessageHooks().log = [](const std::string&) {};
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            if (dsn == DataSource)
                return connectString;
            if (dsn == "broken")
                return BrokenConnectString();
            return std::nullopt;
        };
#ifdef KV_ODBC_TEST_POSTGRES
        const char* server = std::getenv("KORVANE_PG_CONNECT");
        if (server == nullptr || *server == 0)
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        serverConnect = server;
        schema = UniqueName("kv_t");
        {
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(serverConnect);
            ASSERT_TRUE(admin.Succeeded()) << "cannot reach the server of KORVANE_PG_CONNECT";
            ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("CREATE SCHEMA " + schema);
        }
        connectString = serverConnect + ";ConnSettings=SET search_path TO " + schema;
#else
        databaseFile = folder / "test.mdb";
        std::ofstream(databaseFile).close();
        connectString = SQLiteConnectString(databaseFile);
#endif
        boxes.clear();
    }

    void TearDown() override {
#ifdef KV_ODBC_TEST_POSTGRES
        if (!schema.empty()) {
            layer.RaiseODBCErrors = false;
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(serverConnect);
            ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("DROP SCHEMA " + schema + " CASCADE");
        }
#endif
        ResetMessageHooks();
    }

    enum class TBackend { SQLiteDirect, SQLiteODBC, PostgreSQL };

    TBackend Backend() const {
#ifdef KV_ODBC_TEST_POSTGRES
        return TBackend::PostgreSQL;
#else
        return SendsSQLiteThroughODBC(layer) ? TBackend::SQLiteODBC : TBackend::SQLiteDirect;
#endif
    }
    bool Postgres() const {
        return Backend() == TBackend::PostgreSQL;
    }
    // SQLite through unixODBC and the SQLite3 driver, which reads reals back with 15 digits.
    bool SQLiteDriver() const {
        return Backend() == TBackend::SQLiteODBC;
    }

    std::string ExpectedDbmsName() const {
        return Postgres() ? "PostgreSQL" : "SQLite";
    }

    // A connect string that cannot work, with a password that must never be shown.
    std::string BrokenConnectString() const {
        if (Postgres())
            return serverConnect + ";Uid=nobody_kv;Pwd=NotThePassword42";
        return "DRIVER=NoSuchDriverKv;Database=/nonexistent/x.mdb;PWD=NotThePassword42";
    }

    std::unique_ptr<ODBCdbCl> Connect() {
        auto db = std::make_unique<ODBCdbCl>(DataSource, "admin", "", layer);
        EXPECT_TRUE(db->Succeeded()) << (boxes.empty() ? "" : boxes.front());
        return db;
    }

    TODBCLayer layer;
    std::vector<std::string> boxes;
    std::string connectString;
    std::string serverConnect;
    std::string schema;
    kvtest::TempFolder temp{"kv_odbc_"};
    const std::filesystem::path folder = temp.Path();
    std::filesystem::path databaseFile;
};

// The same, with a connection to the test database open, and the plain SQL the tests check with.
class ConnectedBackendTest : public OdbcBackendTest {
protected:
    void SetUp() override {
        OdbcBackendTest::SetUp();
        if (IsSkipped())
            return;
        db = Connect();
    }

    void Exec(const std::string& sql) {
        ODBCSTMT stmt(*db);
        stmt.SQLExecDirect(sql);
        ASSERT_TRUE(stmt.Succeeded()) << sql;
    }

    // The number of the table's rows that meet where ("where ..." or empty).
    int32_t Rows(ODBCTableNo table, const std::string& where = "") {
        int32_t n = -1;
        TDynSQL query("count", *db);
        query.AddColumn("n", &n, 'I');
        query.Execute(std::string("select count(*) from ") + ODBCTableNames[table] + " " + where);
        return n;
    }

    std::unique_ptr<ODBCdbCl> db;
};

} // namespace kv::test
