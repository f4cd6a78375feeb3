// The target's version check and its structure upgrade, on the backends.
#include <algorithm>
#include <fstream>

#include "datalayer/general/kv_exceptions.h"
#include "fieldplan/ravn/ravn_fixture.h"

namespace kv::test {
namespace {

using TargetVersion = RavnDatabaseTest;

// Compares whole lines, so a test using it pins the clock stamp and the wording but not the
// position. Other log lines may stand before or after the one looked for.
bool Logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The fixture's target already stands at structure 14, so the check succeeds without an upgrade.
// The -1 in til and fra is what comes back when neither database holds a code version. The empty
// log matters as much as the result, since an upgrade would have written its start and end lines.
TEST_F(TargetVersion, ACurrentTargetWithEqualCodeVersionsIsLeftAlone) {
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(target, 14);
    EXPECT_EQ(til, -1);
    EXPECT_EQ(fra, -1);
    EXPECT_EQ(Rows(Target(), KO_KV3_PARAMETER), 1);
    EXPECT_EQ(Kv3(0), 14);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(TargetVersion, OlderTargetsRiseStepByStepToTheCurrentStructure) {
    struct Case {
        // The generation the target is built in, with start as the structure version that
        // generation carries, in the form it takes in the log line: Gen1 begins at 8 and Gen3 at
        // 11.
        TSchemaGeneration gen;
        const char* start;
    } cases[] = {{TSchemaGeneration::Gen1, "8"}, {TSchemaGeneration::Gen3, "11"}};
    for (const Case& c : cases) {
        // Both cases use the same target name, so the database is made anew and the log emptied.
        // Otherwise rows or a start line from the Gen1 round could satisfy the Gen3 round.
        MakeDatabase("wmt_til", c.gen);
        logLines.clear();
        // The rows go in before the check, in the old column layout with DAADE_AAR, so that the
        // upgrade has data to carry over and not just empty tables to alter.
        Exec(Target(),
             "insert into AAD_ADMEJENDOM (DAADE_EJDID, DAADE_AAR, DAADE_INDIKATOR) values (120307, 2003, 1)");
        Exec(Target(),
             "insert into AAD_ADMEJENDOM (DAADE_EJDID, DAADE_AAR, DAADE_INDIKATOR) values (120308, 2004, 2)");
        Exec(Target(), "insert into AAD_EJENDOM (DAEJD_EJDID, DAEJD_OPLNR) values (120307, 12)");
        int32_t target = 0, til = 0, fra = 0;
        EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra)) << c.start;
        EXPECT_EQ(target, 14);
        EXPECT_EQ(Kv3(0), 14);
        EXPECT_TRUE(
            Logged(logLines, std::string("2003-11-05 14:07 Strukturversionskonvertering (fra vers: ") +
                                 c.start + ") af RAVN-database (WMT_Til) STARTET!"));
        EXPECT_TRUE(Logged(logLines, "2003-11-05 14:07 Strukturversionskonvertering (til vers: 14) af "
                                     "RAVN-database (WMT_Til) SLUTTET OK!"));
        // The rows stay; the assessment year takes the year's place.
        EXPECT_EQ(Rows(Target(), AAD_ADMEJENDOM), 2);
        // 2004 was inserted as DAADE_AAR of property 120308 and is now read from DAADE_OPGOERELSE,
        // so the value has moved with its own row.
        EXPECT_EQ(Int(Target(), "select DAADE_OPGOERELSE from AAD_ADMEJENDOM where DAADE_EJDID = 120308"),
                  2004);
        // The insert above named just DAEJD_EJDID and DAEJD_OPLNR, so this 2 does not come from
        // the test's own data.
        EXPECT_EQ(Int(Target(), "select DAEJD_FRITAGETEFTERAFGR from AAD_EJENDOM where DAEJD_EJDID = 120307"),
                  2);
        // The -99 in DAEJD_PROG_VERSION1 is expected just for the target that started at 8; the
        // one that started at 11 is not checked for it.
        if (c.gen == TSchemaGeneration::Gen1) {
            EXPECT_EQ(Int(Target(), "select DAEJD_PROG_VERSION1 from AAD_EJENDOM where DAEJD_EJDID = 120307"),
                      -99);
        }
        // Every table reads in the current layout, as a fresh target's does.
        for (ODBCTableNo t : DatabaseTables(*FindDatabaseKind("wmt_til"), FieldGeneration)) {
            // The buffer is sized from the catalogue's record for the current layout, because
            // SQLSelect is handed the raw bytes and no typed record.
            std::vector<uint8_t> rec(static_cast<size_t>(layer.Catalogue.RecordSize(t)));
            // With raising off, a failed select comes back as a return code, and the expectation
            // below can name the table and the generation instead of ending the test at the first
            // bad table. No data is accepted too, as a table without rows can still have the right
            // layout.
            layer.RaiseODBCErrors = false;
            ODBCSTMT stmt(Target());
            const RETCODE rc = stmt.SQLSelect(t, rec.data(), "");
            layer.RaiseODBCErrors = true;
            EXPECT_TRUE(rc == ODBCSuccess || rc == ODBCSuccessWithInfo || rc == ODBCNoDataFound)
                << ODBCTableNames[t] << " from generation " << int(c.gen);
        }
    }
}

// Structure 7 has no step leading on from it. The check fails, hands 7 back in target and leaves
// the stored version as it was, and the log says where the conversion got stuck.
TEST_F(TargetVersion, AVersionWithoutAStepIsNotUpgraded) {
    Exec(Target(), "update KO_KV3_PARAMETER set DKKV3_I_VAL = 7, DKKV3_R_VAL = 7 where DKKV3_KODE = 0");
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_FALSE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(target, 7);
    EXPECT_EQ(Kv3(0), 7);
    EXPECT_TRUE(Logged(logLines,
                       "2003-11-05 14:07 Konvertering af RAVN databasen mellem strukturversion 7 og  14 er "
                       "ikke gennemført (kan ikke komme videre fra strukturversion 7)"));
    EXPECT_TRUE(Logged(logLines, "### Fejl ved strukturversions-konvertering af WMT_TIL.MDB"));
}

TEST_F(TargetVersion, ASourceOfAnotherStructureOrOlderCodesStopsTheRun) {
    struct Case {
        int32_t structure;
        // A code version of -1 means that the case stores none. The third case has the right
        // structure 5, so it gets as far as comparing codes, where 3 in the source is below the 4
        // in the target.
        int32_t sourceCodes, targetCodes;
        const char* line;
    } cases[] = {
        {4, -1, -1, "!!! WMT normer har strukturversion: 4 Den skulle have været: 5"},
        {0, -1, -1, "!!! WMT normer har UKENDT strukturversion. Den skulle have været: 5"},
        {5, 3, 4, "!!! WMT normer har version: 3 Den skulle have været mindst: 4"},
    };
    // PutRavn and PutKv3 change the databases, so both are rebuilt for the next case.
    for (const Case& c : cases) {
        MakeDatabase("wmt_fra", FieldGeneration);
        MakeDatabase("wmt_til", FieldGeneration);
        logLines.clear();
        Exec(Source(), "update KO_RAVN_PARAMETER set DKRAVN_I_VAL = " + std::to_string(c.structure) +
                           " where DKRAVN_KODE = 0");
        if (c.sourceCodes >= 0)
            PutRavn(1, c.sourceCodes);
        if (c.targetCodes >= 0)
            PutKv3(2, c.targetCodes);
        int32_t target = 0, til = 0, fra = 0;
        EXPECT_FALSE(conversion->CheckTargetVersion(target, til, fra)) << c.line;
        // The whole log is compared, so a second complaint or the start line of an upgrade would
        // fail the case.
        EXPECT_EQ(logLines, std::vector<std::string>{c.line});
        EXPECT_EQ(Kv3(2), c.targetCodes);
    }
}

TEST_F(TargetVersion, AnEmptyParameterTableIsNoVersion) {
    // Mended: no rows counted as the current structure.
    MakeDatabase("wmt_til", TSchemaGeneration::Gen1);
    Exec(Target(), "delete from KO_KV3_PARAMETER");
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_FALSE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(logLines, std::vector<std::string>{"!!! WMT_Til har ingen strukturversion"});
    EXPECT_EQ(Rows(Target(), KO_KV3_PARAMETER), 0);
    // The generation-1 layout is untouched: no column was added.
    layer.RaiseODBCErrors = false;
    // The probe is meant to fail, since Gen1 has no such column. Raising and showing are both off
    // while it runs and are put back before the result is judged, so the failure is read from
    // Succeeded.
    layer.ShowODBCErrors = false;
    ODBCSTMT probe(Target());
    probe.SQLExecDirect("select DANRM_NEKSTRAVEDKONSERKL from AAD_NORMER");
    layer.RaiseODBCErrors = true;
    layer.ShowODBCErrors = true;
    EXPECT_FALSE(probe.Succeeded());
}

TEST_F(TargetVersion, AFailingStepLeavesTheVersionOfTheLastFinishedStep) {
    MakeDatabase("wmt_til", TSchemaGeneration::Gen1);
    // Without AAD_MARKOPERA the step after version 10 cannot run. The target starts at 8, so the
    // steps up to 10 finish and store their version first, and 10 is what remains.
    Exec(Target(), "drop table AAD_MARKOPERA");
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_FALSE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(target, 10);
    EXPECT_EQ(Kv3(0), 10);
    EXPECT_TRUE(Logged(logLines, "### Fejl ved strukturversions-konvertering af WMT_TIL.MDB"));
    EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), "FEJL:     Kunne ikke udvide AAD_MARKOPERA") !=
                boxes.end());
    // The steps before it are kept; the next check resumes where this one stopped.
    Exec(Target(),
         CreateTableText(*FindTableLayout(TSchemaGeneration::Gen1, AAD_MARKOPERA), TSqlDialect::Other));
    // Emptied so that the start line found below must come from the second check. It names version
    // 10 and not 8, which shows that finished steps are not run again.
    logLines.clear();
    EXPECT_TRUE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(Kv3(0), 14);
    EXPECT_TRUE(Logged(logLines,
                       "2003-11-05 14:07 Strukturversionskonvertering (fra vers: 10) af RAVN-database "
                       "(WMT_Til) STARTET!"));
}

TEST_F(TargetVersion, ATargetThatMayOnlyBeReadKeepsItsVersion) {
    if (!Postgres())
        GTEST_SKIP() << "root writes any SQLite file; a server's read-only role shows the case";
    // The tables must exist before the grants further down, because GRANT SELECT ON ALL TABLES
    // covers the tables present at that moment.
    MakeDatabase("wmt_til", TSchemaGeneration::Gen1);
    // PostgreSQL roles belong to the whole server and not to one schema, so the name must not
    // collide with that of another run.
    const std::string role = UniqueName("kv_ro");
    const std::string password = "Pw" + role;
    // The role goes again however the test ends.
    struct TDropRole {
        TODBCLayer& layer;
        std::string server, role;
        // Runs on a failed ASSERT as well, which leaves the test body early. Raising is off
        // because an exception leaving a destructor would end the program. DROP OWNED goes first:
        // it takes back the role's grants, and PostgreSQL refuses to drop a role that still holds
        // any.
        ~TDropRole() {
            layer.RaiseODBCErrors = false;
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(server);
            for (const std::string& sql : {"DROP OWNED BY " + role, "DROP ROLE " + role}) {
                ODBCSTMT stmt(admin);
                stmt.SQLExecDirect(sql);
            }
            layer.RaiseODBCErrors = true;
        }
    } dropRole{layer, serverConnect, role};
    {
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(serverConnect);
        ASSERT_TRUE(admin.Succeeded());
        for (const std::string& sql : {"CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'",
                                       "GRANT USAGE ON SCHEMA " + schema + " TO " + role,
                                       "GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role})
            Exec(admin, sql);
    }
    // An open target connection would keep the owner's rights. Closing it makes the next check
    // connect again, through the connect string replaced below.
    connections->CloseConvConnections();
    // Keeps the server's string up to ";Uid=" and puts the role's own login after it, so
    // "Server=s;Uid=a;Pwd=b" becomes "Server=s;Uid=" with the role's name, its password and the
    // search path. Whatever followed ";Uid=" is dropped, which is why the search path is set again
    // here.
    const std::string readOnly = serverConnect.substr(0, serverConnect.find(";Uid=")) + ";Uid=" + role +
                                 ";Pwd=" + password + ";ConnSettings=SET search_path TO " + schema;
    auto standard = layer.GetODBCConnectString;
    // Just the target is redirected to the role; other names go to the standard function. The
    // lambda refers to the locals readOnly and standard, so it has to be out of the layer before
    // they go.
    layer.GetODBCConnectString = [&](const std::string& dsn, const std::string& uid,
                                     const std::string& pwd) -> std::optional<std::string> {
        if (dsn == "wmt_til")
            return readOnly;
        return standard(dsn, uid, pwd);
    };
    int32_t target = 0, til = 0, fra = 0;
    EXPECT_FALSE(conversion->CheckTargetVersion(target, til, fra));
    EXPECT_EQ(target, 8);
    EXPECT_EQ(Kv3(0), 8);
    EXPECT_TRUE(Logged(logLines, "### Fejl ved strukturversions-konvertering af WMT_TIL.MDB"));
    EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), "FEJL:     Kunne ikke udvide AAD_NORMER") !=
                boxes.end());
    // Closed before the standard function returns, so that a later use of the target does not go
    // on with the role's connection.
    connections->CloseConvConnections();
    layer.GetODBCConnectString = standard;
}

TEST_F(TargetVersion, ATargetThatIsNoDatabaseCannotBeOpened) {
    if (Postgres())
        GTEST_SKIP() << "a file of another kind is a SQLite case";
    connections->CloseConvConnections();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check opens the file. SQLite does not accept a file without its own header as a database.
    std::ofstream(folder / "wmt_til.mdb", std::ios::trunc) << "Dette er ingen database\n";
    int32_t target = 0, til = 0, fra = 0;
    // A try block and not EXPECT_THROW, because the message text is checked too.
    try {
        conversion->CheckTargetVersion(target, til, fra);
        ADD_FAILURE() << "no raise";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Kunne ikke åbne ODBC-forbindelsen wmt_til");
    }
}

} // namespace
} // namespace kv::test
