// A Ledgnum run with the menu database on each database the data tests run on: a fresh SQLite
// file, and PostgreSQL in the build of the tests labelled postgres (no file there: no backup).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "datalayer/odbc/odbc_backend_fixture.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/child_process.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Builds on the base fixture's connection, folder and connect string, so the same test runs
// against whichever database that fixture opened.
class LedgnumBackend : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip inside the base SetUp only returns from that function; without this check the
        // code below would go on without a database.
        if (IsSkipped())
            return;
        for (ODBCTableNo table : {MENUDB_MEDLEM, MENUDB_ADGANG, MENUDB_VERSION}) {
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLCreateTable(table), 0);
        }
        Exec("insert into MENUDB_VERSION values (2)");
        // 1001 has no numbers and gets an economy database below. 1003 has a district number but
        // no database, and since connecting comes before the look at its numbers, it is reported
        // as not created.
        Exec("insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_SE_NUMMER, MED_KREDS_NR, MED_OKON_NR) "
             "values ('1001', 'SE1', '', ''), ('1003', 'SE3', '5', '')");
        for (const char* name : {"home", "base", "work", "econ", "menu/EXE"})
            fs::create_directories(folder / name);
        // The binding asks for HUBCALL.DLL; this link in the EXE folder is what it finds, in the
        // first place it looks.
        fs::create_symlink(HUBCALL_LIBRARY, folder / "menu" / "EXE" / "Hubcall.so");
        // The file name is the template's %s.db filled with the member number.
        SqliteDatabase economy(folder / "econ" / "1001.db", SqliteOpenMode::Create, 1000);
        economy.Exec(
            "create table O_Medlem (Medlem char(10), Kilde char(10), Kontoplan integer, EjendomsNr integer);"
            "insert into O_Medlem values ('1001', '12', 7, 4711)");
        ::setenv("KORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (folder / "base").string() + "/"));
        std::ofstream(folder / "base" / "CONFIG.INI", std::ios::binary)
            << "[ARBEJD]\r\narbejddir=" << (folder / "work").string() << "/\r\n[SETUP]\r\nflerbruger=J\r\n"
            << "sidstbruger=ABC\r\nopretmedlem=J\r\n[MODULER]\r\nmenu=" << (folder / "menu").string()
            << "/\r\n[ODBCConnectStrings]\r\nmenudb=" << connectString
            << "\r\nledgnum=DRIVER=SQLite3;Database=" << (folder / "econ").string() << "/%s.db;NoCreat=1\r\n";
    }

    // Answers the first column of the query's row as UTF-8, or an empty text when there is no row.
    // 63 leaves room in the buffer for the terminating zero.
    std::string Text(const std::string& sql) {
        char value[64] = {};
        TDynSQL query("text", *db);
        query.AddColumn("v", value, 'C', 63);
        query.Execute(sql);
        return Cp1252ToUtf8(value);
    }
};

TEST_F(LedgnumBackend, TheRunUpdatesTheMemberWithoutNumbersAndReleasesTheMenuLock) {
    const fs::path csv = folder / "okon.csv";
    // -o brings the INFO lines into the output that is compared below.
    kvtest::ChildResult run = kvtest::RunChild(
        LEDGNUM_PROGRAM, {"-o", "-c", csv.string()},
        {{"HOME", (folder / "home").string()}, {"KORVANE_REGISTRY_DIR", (folder / "registry").string()}});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.Out,
              "INFO:     [1001] Kredsnummer og \xc3\x98konomi nummer ajourf\xc3\xb8rt.\n"
              "INFO:     [1003] Kredsnummer/\xc3\x98konomi nummer er ikke oprettet i \xc3\xb8konomi.\n");
    // 12 comes from Kilde and 4711 from EjendomsNr. The SE number has to survive, as the run
    // passes it back together with the new values, and 1003 must keep its 5.
    EXPECT_EQ(Text("select MED_KREDS_NR from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1001'"), "12");
    EXPECT_EQ(Text("select MED_OKON_NR from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1001'"), "4711");
    EXPECT_EQ(Text("select MED_SE_NUMMER from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1001'"), "SE1");
    EXPECT_EQ(Text("select MED_KREDS_NR from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1003'"), "5");
    EXPECT_EQ(Rows(MENUDB_ADGANG), 0) << "the menu lock is released";
}

} // namespace
} // namespace kv
