// The synchroniser tests' base folder on kvnormdemo's generation-6 demo set.
#include "transfer/pocksync/sync_base_test_support.h"

#include <algorithm>
#include <memory>

#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"

namespace kv::pocksync::test {

namespace fs = std::filesystem;

namespace {

// Written once per test program: the demo set takes a while.
const fs::path& DemoFolder() {
    // The lambda runs on the first call only, and the static pointer keeps the folder for all
    // later tests of the program.
    static const std::unique_ptr<kvtest::TempFolder> folder = [] {
        auto made = std::make_unique<kvtest::TempFolder>("kv_pocksync_demo_");
        const kvtest::ChildResult run =
            kvtest::RunChild(KV_KVNORMDEMO, {"--generation", "6", (made->Path() / "demo").string()});
        // An ASSERT would not compile here, as it returns without a value from a lambda that
        // returns the folder. A failed run is recorded, and the copying of its files fails later.
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return made;
    }();
    static const fs::path demo = folder->Path() / "demo";
    return demo;
}

} // namespace

// The hook writes to boxes, which the class declares before it, so the list exists before the hook
// and outlives it. The steps in the body build on each other: environment, folders, registry,
// CONFIG.INI and norm database must be in place before the data module is made.
SyncBaseFolder::SyncBaseFolder() : hook([this](const std::string& text) { boxes.push_back(text); }) {
    environment.Set("HOME", (temp / "home").string());
    environment.Set("KORVANE_REGISTRY_DIR", (temp / "registry").string());
    for (const char* folder : {"ejendom", "normer/mark", "arbejd/admin", "arbejd/Zuzi", "mark/data"})
        fs::create_directories(base / folder);
    // The closing slash lets the folder names below be appended directly.
    const std::string root = base.string() + "/";
    EXPECT_TRUE(
        TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30").WriteString("BaseDirectory", root));
    ReplaceFileContents(base / "CONFIG.INI",
                        "[EJENDOM]\r\nejendomdir=" + root + "ejendom\r\n[NORMER]\r\nnormerdir=" + root +
                            "normer\r\n[ARBEJD]\r\narbejddir=" + root + "arbejd\r\n[MODULER]\r\nmark=" +
                            root + "mark\r\n[Databaser]\r\n" + "database=" + root + "arbejd/admin\r\n");
    // The target folder normer/mark comes from the loop above; copy_file does not create folders.
    fs::copy_file(DemoFolder() / "m_norm.mdb", NormDatabase());
    dtm = std::make_unique<TdtmMain>();
    dtm->OnLog = [this](const std::string& line) { log.push_back(line); };
    // A test that meets a locked database should give up quickly instead of waiting out the usual
    // timeout.
    dtm->LockTimeoutMs = 50;
}

void SyncBaseFolder::MakeSettings(const std::string& sql) const {
    SqliteDatabase db(Settings(), SqliteOpenMode::Create, 1000);
    db.Exec(sql);
}

void SyncBaseFolder::MakeLinkSettings(const std::string& rows) const {
    // The rows are appended to the script as they are, so they must be complete SQL statements;
    // they run after the tables exist. An insert may leave out TvingNormOpd, which then becomes
    // 'J'.
    MakeSettings("CREATE TABLE Version (Version FLOAT); INSERT INTO Version VALUES (1.2);"
                 "CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
                 "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
                 "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J');" +
                 rows);
}

fs::path SyncBaseFolder::AddProperty(const std::string& p) const {
    fs::create_directories(FieldDatabase(p).parent_path());
    // copy_file raises when the target exists, so a member can be added only once per test.
    fs::copy_file(DemoFolder() / "markdb.mdb", FieldDatabase(p));
    return FieldDatabase(p);
}

void SyncBaseFolder::AddParameter(int group, int number, int plan, const std::string& text,
                                  const std::string& optid, const std::string& p) const {
    // The texts go between the apostrophes unchanged, so a caller must double any apostrophe
    // within them. The member's database must have been added first, because Exec opens existing
    // files only.
    Exec(FieldDatabase(p),
         "INSERT INTO M_DIVERSEPARAMETRE (DVP_OPTID, DVP_REDIGERETAF, DVP_EJENDOM_ID, "
         "DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, DVP_PLANNR, DVP_TEKST, DVP_VAERDI) VALUES ('" +
             optid + "', 'PD1', '" + p + "', " + std::to_string(group) + ", " + std::to_string(number) +
             ", " + std::to_string(plan) + ", '" + text + "', 0)");
}

void SyncBaseFolder::AddExtractionFiles() const {
    for (const char* file : {"kvMarkPDA.mdb", "PDANorm.mdb"})
        fs::copy_file(fs::path(KV_HANDHELD_TEMPLATE_DIR) / file, Templates() / file);
    // The constructor has already made the admin folder, but not arbejd/mark, which is therefore
    // created below before the XML file is written.
    SqliteDatabase menu(Arbejd() / "admin" / "menudb.mdb", SqliteOpenMode::Create, 1000);
    menu.Exec("CREATE TABLE MENUDB_MEDLEM (MED_MEDLEMNUMMER char(8), MED_NAVN char(40));"
              "INSERT INTO MENUDB_MEDLEM VALUES ('1234', 'Jens Ærø')");
    fs::create_directories(Arbejd() / "mark");
    // The text holds ASCII characters only, so its bytes also fit the ISO-8859-1 encoding that the
    // header declares.
    ReplaceFileContents(
        Arbejd() / "mark" / "Lnorm.xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MARKDB><M_ENHEDER><ENH>\r\n<ID>5</ID>\r\n"
        "<BETEGNELSE>hkg</BETEGNELSE>\r\n<ENHANVTIL>1</ENHANVTIL>\r\n</ENH>\r\n</M_ENHEDER>"
        "<M_FASTETEKSTER><FTK>\r\n<TEKSTGRUPPE>5</TEKSTGRUPPE>\r\n<TEKSTNR>1</TEKSTNR>\r\n"
        "<TEKST>Egen</TEKST>\r\n</FTK>\r\n</M_FASTETEKSTER><M_UDBTYPE><UDB>\r\n<NORMNR>20</NORMNR>"
        "\r\n<NORMTID>36526</NORMTID>\r\n<NAVN>Kerne</NAVN>\r\n</UDB>\r\n<UDB>\r\n<NORMNR>29"
        "</NORMNR>\r\n<NORMTID>36526</NORMTID>\r\n<NAVN>Halm</NAVN>\r\n</UDB>\r\n</M_UDBTYPE>"
        "</MARKDB>");
}

void SyncBaseFolder::Exec(const fs::path& file, const std::string& sql) {
    // A wrong path must fail here instead of leaving a new, empty database behind.
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
    db.Exec(sql);
}

std::string SyncBaseFolder::Rows(const fs::path& file, const std::string& sql) {
    SqliteDatabase db(file, SqliteOpenMode::ReadOnly, 1000);
    SqliteStatement rows(db, sql);
    std::string text;
    // The flag is needed because an empty text does not prove that no row came before: the
    // one-column rows "" and "x" must give "|x".
    bool first = true;
    while (rows.Step()) {
        text += first ? "" : "|";
        first = false;
        // A null column is written as NULL, which keeps it apart from an empty text. A query
        // without rows gives an empty string.
        for (int c = 0; c < rows.ColumnCount(); ++c)
            text += (c > 0 ? "," : "") +
                    (rows.ColumnIsNull(c) ? std::string("NULL") : std::string(rows.ColumnText(c)));
    }
    return text;
}

bool SyncBaseFolder::Logged(const std::string& text) const {
    return std::find(log.begin(), log.end(), text) != log.end();
}

} // namespace kv::pocksync::test
