// Pocksync's run with the project's pdabridge.so in the mark module's exe/ folder, on the
// transfer libraries' member base folder, the handheld playing Marvik with a changed property.
#include "transfer/pocksync/forms/main_form.h"

#include <QTest>

#include <gtest/gtest.h>

#include "framework/controls/test_application.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "tools/handheld_device/testing/handheld_fixture.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"
#include "transfer/testing/handheld_transfer_database.h"
#include "transfer/testing/member_base_folder.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

class SyncRunWithBridge : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path base = folder.Base();
        fs::create_directories(base / "Normer" / "mark");
        fs::copy_file(folder.NormDatabase(), base / "Normer" / "mark" / "m_norm.mdb");
        fs::create_directories(base / "Arbejd" / "admin");
        fs::create_directories(base / "Arbejd" / "mark");
        kvtest::MakeDatabase(base / "Arbejd" / "admin" / "menudb.mdb",
                             "CREATE TABLE MENUDB_MEDLEM (MED_MEDLEMNUMMER char(8), MED_NAVN char(40));"
                             "INSERT INTO MENUDB_MEDLEM VALUES ('1234', 'Jens')");
        kvtest::MakeDatabase(
            base / "Arbejd" / "admin" / "kvSettings.mdb",
            "CREATE TABLE Version (Version FLOAT); INSERT INTO Version VALUES (1.2);"
            "CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
            "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
            "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J');"
            "INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
            "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
            "VALUES (5, '1234', 2004, 2005, 'J')");
        for (const char* file : {"kvMarkPDA.mdb", "PDANorm.mdb"})
            fs::copy_file(fs::path(KV_HANDHELD_TEMPLATE_DIR) / file, base / "Mark" / "data" / file);
        fs::create_directories(base / "Mark" / "exe");
        fs::copy_file(KV_PDABRIDGE_LIBRARY, base / "Mark" / "exe" / "pdabridge.so");
        OnField("INSERT INTO M_DIVERSEPARAMETRE (DVP_OPTID, DVP_REDIGERETAF, DVP_EJENDOM_ID, "
                "DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, DVP_PLANNR, DVP_TEKST, DVP_VAERDI) "
                "VALUES ('2004-01-01 08:00:00.000', 'PD1', '1234', 14, 0, 2, '5', 0)");
        // The handheld's database of 1234 with the property's own administration rows and norm
        // sets, so that its checks pass until a test changes one side.
        ASSERT_EQ(MakeHandheldTransferDatabase(folder, Cdb()), "");
        MemberBaseFolder::Execute(Cdb(), "insert into M_SYNC values ('BHD', 17, 0)");
        device.Put("My Documents/mvIdent.txt", test::Utf16Le("{G5}"));
        device.Put("My Documents/mvReady.txt", "");
        device.Put("My Documents/mvChanged.txt", "1234\r\n");
        fs::create_directories(programFolder);
        environment.Set("KORVANE_TEST_ANSWERS", (folder.Home() / "answers.txt").string());
    }
    fs::path Cdb() const { return device.Root() / "My Documents" / "1234.cdb"; }
    void OnField(const std::string& sql) const { MemberBaseFolder::Execute(folder.PropertyMarkdb(), sql); }
    std::string OnFieldValue(const std::string& sql) const { return Value(folder.PropertyMarkdb(), sql); }
    // The first column of the first row of a query on a SQLite file.
    static std::string Value(const fs::path& file, const std::string& sql) {
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 5000);
        SqliteStatement stmt(db, sql);
        return stmt.Step() ? std::string(stmt.ColumnText(0)) : std::string("<no row>");
    }
    void Run() const { test::RunTrayRun(programFolder); }
    // A run in which the handheld is undocked once the log shows a line holding text.
    void RunUndockingAt(const std::string& text) const {
        test::RunTrayRun(programFolder,
                         [&](TfrmMain& form) { test::OnLogLine(form, text, [&] { device.Undock(); }); });
        device.Dock();
    }
    std::string Text(const std::string& name) const { return test::HandheldText(device, name); }
    std::string Boxes() const { return test::FileText(folder.Home() / "answers.txt.log"); }
    std::string Log() const { return test::FileText(programFolder / "log.txt"); }

    MemberBaseFolder folder;
    kvtest::HandheldDevice device;
    kvtest::EnvironmentOverrides environment;
    fs::path programFolder = folder.Home() / "program";
};

TEST_F(SyncRunWithBridge, AnImportedPropertyIsSentBackWithFreshNorms) {
    Run();
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_NE(Log().find(" K\xF8rsel af dll giver -1. Fejlstreng: \r\n"), std::string::npos) << Log();
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst") << Log();
    EXPECT_TRUE(fs::exists(folder.WorkingFolder() / "mark" / "Lnorm.xml"));
    EXPECT_TRUE(device.Has("My Documents/Norm1234.cdb"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// A treatment made on the handheld, with a package of two consumptions, reaches the member's
// field database through the whole run and the import is marked there.
TEST_F(SyncRunWithBridge, ATreatmentMadeOnTheHandheldIsSavedInTheFieldDatabaseAndMarked) {
    MemberBaseFolder::Execute(
        Cdb(), "delete from M_SYNC;"
               "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, "
               "BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_REGISTRERET) values "
               "(90, 2, '2005-01-01 00:00:00', 'HH', '1234', 2004, '2004-06-01', 3.5, 'N');"
               "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
               "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (91, 90, 2, 2004, 30, 1);"
               "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (92, 91, 2, 2004, 1, 150, 'N1');"
               "insert into M_SYNC values ('BHD', 90, 2), ('MFP', 91, 2), ('MFB', 92, 2)");
    Run();
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    // The demo property's treatments end at 3 and its packages at 2: the handheld's ids are not kept.
    EXPECT_EQ(OnFieldValue("select count(*) from M_BEHANDLING where BHD_ID = 90"), "0");
    EXPECT_EQ(OnFieldValue("select BHD_AREAL || '|' || BHD_REDIGERETAF from M_BEHANDLING where BHD_ID = 4"),
              "3.5|PD1");
    EXPECT_EQ(OnFieldValue("select MFB_MAENGDE || '|' || MFB_FORBRUGSTYPEREF || '|' || MFB_REDIGERETAF "
                           "from M_MARKFORBRUG, M_MARKFORBRUGSPAKKE "
                           "where MFB_FORBRUGSPAKKE_ID = MFP_ID and MFP_BEHANDLING_ID = 4"),
              "150.0|N1|PD1");
    EXPECT_EQ(OnFieldValue("select DVP_TEKST || '|' || DVP_VAERDI || '|' || DVP_REDIGERETAF from "
                           "M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 11 and DVP_PARAMETERNR = 2 "
                           "and DVP_PLANNR = 0"),
              "Marvik|0.0|PD1");
    // What was saved goes back out: the handheld's new database carries the treatment.
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst") << Log();
    EXPECT_EQ(Value(Cdb(), "select count(*) from Behandling where Bhd_id = 4"), "1");
}

TEST_F(SyncRunWithBridge, ANormSetThatDiffersStopsTheImportWithTheBridgesBoxAndTheCause) {
    MemberBaseFolder::Execute(Cdb(), "update M_ADMEJDDATA set AED_NORMSAET = 'XYZ07'");
    const std::string before = [&] {
        std::string bytes;
        ReadWholeFile(folder.PropertyMarkdb(), bytes);
        return bytes;
    }();
    Run();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("(Bedrift 1234) PDA -> Zuzi | Normsættet er skiftet"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("PDA normversionen afviger fra Korvane. Følgende bedrifter blev ikke indlæst:"
                         "\\n\\r1234, Transmissionsfejl: "),
              std::string::npos)
        << boxes;
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    std::string after;
    ReadWholeFile(folder.PropertyMarkdb(), after);
    EXPECT_TRUE(after == before) << "the property file changed";
}

// The handheld undocked while its changes are fetched: the fetch's outcome is the cause in the
// box and the log, nothing reaches the member's field database, and the handheld is not told of
// a transfer that never was.
TEST_F(SyncRunWithBridge, AHandheldUndockedWhileItsChangesAreFetchedLeavesThePropertyFile) {
    const std::string before = test::FileText(folder.PropertyMarkdb());
    RunUndockingAt("Henter ændrede dyrkningsdata");
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("Registreringsdata kunne ikke læses fra PDA. Følgende bedrifter blev ikke indlæst:"
                         "\\n\\r1234, Transmissionsfejl: Fejl under overførsel af data: -2147467259"),
              std::string::npos)
        << boxes;
    const std::string log = Log();
    EXPECT_NE(log.find(" Fejl under overf\xF8rsel af data: -2147467259\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Fejl: Kan ikke skrive mvDone.txt p\xE5 PDA (-2)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Opdatering f\xE6rdig\r\n"), std::string::npos) << log;
    EXPECT_TRUE(test::FileText(folder.PropertyMarkdb()) == before) << "the property file changed";
    EXPECT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 11"), "0");
    for (const char* file : {"mvRead.txt", "mvWrite.txt", "mvDone.txt", "Norm1234.cdb"})
        EXPECT_FALSE(device.Has(std::string("My Documents/") + file)) << file;
}

// The handheld undocked before its new database is sent: the one it has is kept whole, no norms
// go out, the norm flag stays and the run ends with the send's box.
TEST_F(SyncRunWithBridge, AHandheldUndockedBeforeItsDatabaseIsSentKeepsTheOneItHas) {
    const std::string handheldBefore = device.Get("My Documents/1234.cdb");
    RunUndockingAt("Udtræk dyrkningsdata for 1234 til PDA");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(Boxes(), "Pocksync | Det lykkedes ikke at sende nye Korvane data til Marvik | OK\n-> OK\n");
    const std::string log = Log();
    EXPECT_NE(log.find(" Fejl under overf\xF8rsel af data: -2147467259\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Dyrkningsdata sendt (med fejl!)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Fejl: Kan ikke skrive mvDone.txt p\xE5 PDA (-2)\r\n"), std::string::npos) << log;
    EXPECT_TRUE(device.Get("My Documents/1234.cdb") == handheldBefore) << "the handheld's database changed";
    EXPECT_FALSE(device.Has("My Documents/Norm1234.cdb"));
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt"));
    EXPECT_FALSE(device.Has("My Documents/mvDone.txt"));
    EXPECT_EQ(
        Value(folder.Base() / "Arbejd" / "admin" / "kvSettings.mdb", "select TvingNormOpd from PDABedrift"),
        "J");
}

} // namespace
} // namespace kv::pocksync
