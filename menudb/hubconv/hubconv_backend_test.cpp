// Hubconv on each database the data tests run on: a fresh SQLite file, and PostgreSQL in the
// build of the tests labelled postgres, where a server has no file to back up and the upgrade is
// one transaction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "datalayer/odbc/odbc_backend_fixture.h"
#include "framework/core/suite_config.h"
#include "platform/registry.h"
#include "testing/child_process.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Sets up version 1 data through the fixture's own connection and writes a suite configuration
// with the same connection string. The child process therefore upgrades the very database that the
// checks then read through db.
class HubconvBackend : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses db.
        if (IsSkipped())
            return;
        // The tables are created in their newest form, with the three columns. Each test drops the
        // ones it wants Hubconv to add.
        for (ODBCTableNo table : {MENUDB_MEDLEM, MENUDB_VERSION}) {
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLCreateTable(table), 0);
        }
        Exec("insert into MENUDB_VERSION values (1)");
        Exec("insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER) values ('1001')");
        for (const char* name : {"home", "base", "work"})
            fs::create_directories(folder / name);
        ::setenv("KORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (folder / "base").string() + "/"));
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before Run starts the child.
        std::ofstream(folder / "base" / "CONFIG.INI", std::ios::binary)
            << "[ARBEJD]\r\narbejddir=" << (folder / "work").string()
            << "/\r\n[ODBCConnectStrings]\r\nmenudb=" << connectString << "\r\n";
    }

    kvtest::ChildResult Run() {
        return kvtest::RunChild(
            HUBCONV_PROGRAM, {},
            {{"HOME", (folder / "home").string()}, {"KORVANE_REGISTRY_DIR", (folder / "registry").string()}});
    }

    // Starts at -5 so that a query that delivers nothing cannot pass for version 1 or 2.
    int32_t Highest() {
        int32_t v = -5;
        TDynSQL query("v", *db);
        query.AddColumn("v", &v, 'I');
        query.Execute("select max(VER_ADMVERSION) from MENUDB_VERSION");
        return v;
    }
};

TEST_F(HubconvBackend, Version1GetsTheColumnsAndVersion2) {
    Exec("alter table MENUDB_MEDLEM drop column MED_KREDS_NR");
    Exec("alter table MENUDB_MEDLEM drop column MED_PLAN_NR");
    Exec("alter table MENUDB_MEDLEM drop column MED_OKON_NR");
    kvtest::ChildResult run = Run();
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(Highest(), 2);
    // The one member from SetUp must match, which shows that existing rows got the values as well
    // as the columns.
    EXPECT_EQ(Rows(MENUDB_MEDLEM, "where MED_PLAN_NR = -2147483647 and MED_KREDS_NR = ' '"), 1);
    EXPECT_EQ(fs::exists(folder / "work" / "menu" / "menubak.mdb"), !Postgres()) << "a server has no file";
}

TEST_F(HubconvBackend, AFailedColumnStepLeavesTheDatabaseAtVersion1) {
    // Only the last column is missing, so adding MED_KREDS_NR, the first in the list, fails
    // because it exists already.
    Exec("alter table MENUDB_MEDLEM drop column MED_OKON_NR");
    kvtest::ChildResult run = Run();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "FEJL:     Kunne ikke udvide MENUDB_MEDLEM\n");
    EXPECT_EQ(Highest(), 1);
    EXPECT_EQ(Rows(MENUDB_MEDLEM, "where MED_PLAN_NR = -2147483647"), 0) << "nothing of the upgrade is kept";
}

} // namespace
} // namespace kv
