// Test support for Pocksync's runs with the project's pdabridge.so.
#include "transfer/pocksync/forms/bridge_run_test_support.h"

#include "framework/membertesting/handheld_transfer_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"

namespace kv::pocksync::test {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

// Adds to the member base folder what a run reads: norm database, member list, settings with the
// handheld link, templates and the bridge library, then the docked handheld's files. The order
// counts where a step uses the result of another, as a folder must exist before files are copied
// into it.
void BridgeRunFolder::SetUp() {
    const fs::path base = folder.Base();
    fs::create_directories(base / "Normer" / "mark");
    fs::copy_file(folder.NormDatabase(), base / "Normer" / "mark" / "m_norm.mdb");
    fs::create_directories(base / "Arbejd" / "admin");
    fs::create_directories(base / "Arbejd" / "mark");
    kvtest::MakeDatabase(base / "Arbejd" / "admin" / "menudb.mdb",
                         "CREATE TABLE MENUDB_MEDLEM (MED_MEDLEMNUMMER char(8), MED_NAVN char(40));"
                         "INSERT INTO MENUDB_MEDLEM VALUES ('1234', 'Jens')");
    // PDAID row 5 carries {G5}, the text put into mvIdent.txt below, so a change to one needs the
    // same change to the other. The PDABedrift row ties that handheld to property 1234 for 2004 to
    // 2005.
    kvtest::MakeDatabase(
        base / "Arbejd" / "admin" / "kvSettings.mdb",
        "CREATE TABLE Version (Version FLOAT); INSERT INTO Version VALUES (1.2);"
        "CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
        "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
        "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J');"
        "INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
        "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
        "VALUES (5, '1234', 2004, 2005, 'J')");
    // Mark/data is not created here and must already come with the member base folder, as
    // copy_file makes no folders.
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
    // Needs the table M_SYNC, so it follows the making of the handheld's database.
    // AddHandheldTreatment deletes this row again.
    MemberBaseFolder::Execute(Cdb(), "insert into M_SYNC values ('BHD', 17, 0)");
    device.Put("My Documents/mvIdent.txt", Utf16Le("{G5}"));
    device.Put("My Documents/mvReady.txt", "");
    device.Put("My Documents/mvChanged.txt", "1234\r\n");
    fs::create_directories(programFolder);
    // Boxes reads the log beside this answers file, so the two names belong together.
    environment.Set("KORVANE_TEST_ANSWERS", (folder.Home() / "answers.txt").string());
}

// Call it after SetUp, which creates kvSettings.mdb. The field file is a copy of 1234's, so the
// row ids are the same in both properties. p goes into the SQL as it is and must hold no quote.
// The handheld gets no database for p here.
void BridgeRunFolder::AddLinkedProperty(const std::string& p) const {
    const fs::path zuzi = folder.Base() / "Ejendom" / p / "ZUZI";
    fs::create_directories(zuzi);
    fs::copy_file(folder.PropertyMarkdb(), zuzi / "markdb.mdb");
    // The rows the opening of a member's field database looks up by its number.
    MemberBaseFolder::Execute(zuzi / "markdb.mdb", "update M_ADMEJDDATA set AED_EJENDOM_ID = '" + p +
                                                       "'; update M_ADMEJDDATA2 set AE2_EJENDOM_ID = '" + p +
                                                       "'; update M_DIVERSEPARAMETRE set DVP_EJENDOM_ID = '" +
                                                       p + "'");
    MemberBaseFolder::Execute(folder.Base() / "Arbejd" / "admin" / "kvSettings.mdb",
                              "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
                              "VALUES (5, '" +
                                  p + "', 2004, 2005, 'J')");
}

// M_SYNC is emptied first, so the three new rows are its only content. The ids chain the rows
// together, consumption 92 to package 91 to treatment 90, and each is listed in M_SYNC under its
// table's prefix.
void BridgeRunFolder::AddHandheldTreatment() const {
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
}

void BridgeRunFolder::OnField(const std::string& sql) const {
    MemberBaseFolder::Execute(folder.PropertyMarkdb(), sql);
}

// A query that finds nothing gives a fixed marker text, which keeps that case apart from an empty
// value. The column is copied into a string before the statement and the database close.
std::string BridgeRunFolder::Value(const fs::path& file, const std::string& sql) {
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 5000);
    SqliteStatement stmt(db, sql);
    return stmt.Step() ? std::string(stmt.ColumnText(0)) : std::string("<no row>");
}

std::string BridgeRunFolder::Text(const std::string& name) const {
    return HandheldText(device, name);
}

std::string BridgeRunFolder::Boxes() const {
    return FileText(folder.Home() / "answers.txt.log");
}

std::string BridgeRunFolder::Log() const {
    return FileText(programFolder / "log.txt");
}

} // namespace kv::pocksync::test
