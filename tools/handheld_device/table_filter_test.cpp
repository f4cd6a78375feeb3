// adofiltr.so on a test's device root: the listed tables both ways and every refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/handheld_abi.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "tools/handheld_device/testing/handheld_fixture.h"

namespace kv {
namespace {

using namespace kv::device;
namespace fs = std::filesystem;

// The tests load the filter library at run time and call its two conversions through function
// pointers, with a fresh handheld and desktop file for each test. SetUp fills the desktop file
// with these three tables; the tests then convert and compare the outcome as database text or raw
// bytes. The rows hold a quote, a non-ASCII letter, a NULL, a fraction and a negative number, so a
// copy that loses one of them shows.
constexpr const char* DesktopTables =
    "CREATE TABLE M_SYNC (SYN_ART varchar(3), SYN_ID integer, SYN_STATUS integer);"
    "CREATE INDEX M_SYNC_KEY ON M_SYNC (SYN_ART, SYN_ID);"
    "INSERT INTO M_SYNC VALUES ('BHD', 1, 0), ('MFP', 2, 2);"
    "CREATE TABLE M_BEHANDLING (BEH_ID integer PRIMARY KEY, BEH_NAVN varchar(20), BEH_MAENGDE double);"
    "INSERT INTO M_BEHANDLING VALUES (7, 'Sprøjtning ''Ø''', 1.25), (8, NULL, -0.5);"
    "CREATE TABLE M_ANDET (X integer);"
    "INSERT INTO M_ANDET VALUES (99);";

class TableFilter : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The Windows name is asked for although the library is built as adofiltr.so, so opening
        // it also relies on TDynamicLibrary finding one from the other.
        library = TDynamicLibrary::Open("adofiltr.dll", error, kvtest::HandheldDevice::LibraryFolder());
        ASSERT_TRUE(library) << error;
        toDevice = library->Bind<TableConversionFn>("DESKTOPTODEVICE");
        toDesktop = library->Bind<TableConversionFn>("DEVICETODESKTOP");
        // A fatal failure in SetUp keeps the test body from running, so the tests may call both
        // pointers without checking them.
        ASSERT_TRUE(toDevice && toDesktop);
        desktopFile = device.Desktop() / "kvMarkPDA.mdb";
        kvtest::MakeDatabase(desktopFile, DesktopTables);
    }

    // The default overwrite of -1 is nonzero and so allows replacing; a test passes 0 to forbid
    // it.
    HRESULT ToDevice(const char* tables, const char* deviceName = "\\My Documents\\kvMarkPDA.cdb",
                     std::int32_t overwrite = -1) {
        return toDevice(desktopFile.c_str(), tables, 0, overwrite, deviceName);
    }

    // Members are destroyed in reverse order, so library goes before device, and the temporary
    // folders outlast the loaded code.
    kvtest::HandheldDevice device;
    std::unique_ptr<TDynamicLibrary> library;
    // Both pointers lead into library and are valid only while it stays open.
    TableConversionFn toDevice = nullptr;
    TableConversionFn toDesktop = nullptr;
    fs::path desktopFile;
};

TEST_F(TableFilter, TheDeviceDatabaseHoldsExactlyTheListedTables) {
    // The old target is plain text, so the conversion has to replace it without needing to open it
    // as a database.
    device.Put("My Documents/kvMarkPDA.cdb", "an older file that is no database");
    // The list spells m_sync in lower case, while the copy is expected under the source's own
    // spelling, M_SYNC.
    ASSERT_EQ(ToDevice("m_sync..M_BEHANDLING.."), S_Ok);
    const fs::path onDevice = device.Root() / "My Documents" / "kvMarkPDA.cdb";
    // M_ANDET is in the source but not in the list, so it must not appear here.
    EXPECT_EQ(kvtest::DatabaseContent(onDevice),
              (std::vector<std::string>{"M_BEHANDLING: 7,Sprøjtning 'Ø',1.25|8,NULL,-0.5",
                                        "M_SYNC: BHD,1,0|MFP,2,2"}));
    SqliteDatabase db(onDevice, SqliteOpenMode::ReadOnly, 1000);
    SqliteStatement index(db, "SELECT tbl_name FROM sqlite_master WHERE name = 'M_SYNC_KEY'");
    ASSERT_TRUE(index.Step()) << "the table's index came along";
    EXPECT_EQ(index.ColumnText(0), "M_SYNC");
    EXPECT_TRUE(device.Journal().empty()) << "the filter is not the file API";
}

TEST_F(TableFilter, TheDesktopDatabaseIsReplacedByTheDevicesTables) {
    kvtest::MakeDatabase(device.Root() / "My Documents" / "Pocksync.cdb",
                         "CREATE TABLE M_SYNC (SYN_ART varchar(3), SYN_ID integer, SYN_STATUS integer);"
                         "INSERT INTO M_SYNC VALUES ('MFB', 5, 3);");
    // The path differs in case from the file made above, so this succeeds only if the handheld's
    // names are matched without regard to case.
    ASSERT_EQ(toDesktop(desktopFile.c_str(), "M_SYNC..", 0, -1, "\\my documents\\POCKSYNC.cdb"), S_Ok);
    // The desktop file held three tables before. One remains, because the conversion replaces the
    // whole file and merges nothing.
    EXPECT_EQ(kvtest::DatabaseContent(desktopFile), (std::vector<std::string>{"M_SYNC: MFB,5,3"}));
}

TEST_F(TableFilter, ARefusedConversionLeavesTheTargetAsItWas) {
    device.Put("My Documents/kvMarkPDA.cdb", "old");
    device.Put("My Documents/locked.cdb", "old");
    // On POSIX, renaming over a file needs write permission on its folder, not on the file. A copy
    // that ends in a rename must therefore look at the target's own permission to answer
    // E_AccessDenied.
    fs::permissions(device.Root() / "My Documents" / "locked.cdb", fs::perms::owner_read);
    const struct {
        const char* tables;
        const char* deviceName;
        std::int32_t overwrite;
        HRESULT expected;
        const char* why;
    } cases[] = {
        {"M_SYNC..M_MANGLER..", "\\My Documents\\kvMarkPDA.cdb", -1, DB_E_NoTable, "a listed table missing"},
        {"M_SYNC..", "\\My Documents\\locked.cdb", -1, E_AccessDenied, "target read-only"},
        {"M_SYNC..", "\\My Documents\\kvMarkPDA.cdb", 0, E_FileExists, "no overwrite"},
        {"", "\\My Documents\\kvMarkPDA.cdb", -1, E_InvalidArg, "empty list"},
        {nullptr, "\\My Documents\\kvMarkPDA.cdb", -1, E_InvalidArg, "no list"},
        {"M_SYNC....M_ANDET..", "\\My Documents\\kvMarkPDA.cdb", -1, E_InvalidArg, "an empty name"},
        {"M_SYNC..", "", -1, E_InvalidArg, "empty device name"},
        {"M_SYNC..", nullptr, -1, E_InvalidArg, "no device name"},
        {"M_SYNC..", "\\..\\outside.cdb", -1, E_InvalidArg, "outside the root"},
        {"M_SYNC..", "\\No folder\\x.cdb", -1, E_FileNotFound, "no such folder"},
    };
    // Both old files are compared after every case, so the case that damaged one is named in the
    // message.
    for (const auto& c : cases) {
        EXPECT_EQ(ToDevice(c.tables, c.deviceName, c.overwrite), c.expected) << c.why;
        EXPECT_EQ(device.Get("My Documents/kvMarkPDA.cdb"), "old") << c.why;
        EXPECT_EQ(device.Get("My Documents/locked.cdb"), "old") << c.why;
    }
    EXPECT_FALSE(fs::exists(device.Root().parent_path() / "outside.cdb"));
    EXPECT_EQ(toDevice(nullptr, "M_SYNC..", 0, -1, "\\My Documents\\x.cdb"), E_InvalidArg);
    EXPECT_EQ(
        toDevice((device.Desktop() / "missing.mdb").c_str(), "M_SYNC..", 0, -1, "\\My Documents\\x.cdb"),
        E_FileNotFound);
    device.Put("My Documents/broken.cdb", "no database here, just text");
    EXPECT_EQ(toDesktop(desktopFile.c_str(), "M_SYNC..", 0, -1, "\\My Documents\\broken.cdb"), E_Fail);
    // Three tables are what SetUp put in, so the failed conversion from the broken source left the
    // desktop file alone.
    EXPECT_EQ(kvtest::DatabaseContent(desktopFile).size(), 3u) << "the desktop file kept";
    // The three entries are kvMarkPDA.cdb, locked.cdb and broken.cdb; neither x.cdb nor a
    // half-written copy may add a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(device.Root() / "My Documents"), fs::directory_iterator()),
              3)
        << "no temporary file left behind";

    // Undocking comes last because it makes the conversions after it answer E_Fail whatever their
    // arguments.
    device.Undock();
    EXPECT_EQ(ToDevice("M_SYNC.."), E_Fail) << "undocked";
}

TEST_F(TableFilter, AFailureLeftForTheNextCallAnswersItOnce) {
    device.FailNext(0x80040E19);
    EXPECT_EQ(ToDevice("M_SYNC.."), DB_E_Retry);
    // The control file disappears once its only code has been answered, and the refused call has
    // copied nothing.
    EXPECT_FALSE(device.Has(".fail_next"));
    EXPECT_FALSE(device.Has("My Documents/kvMarkPDA.cdb"));
    EXPECT_EQ(ToDevice("M_SYNC.."), S_Ok);
    device.FailNext(0x80004005);
    // The source file exists by now, written by the successful call above. The same call
    // succeeding next shows that this E_Fail was the planted one.
    EXPECT_EQ(toDesktop(desktopFile.c_str(), "M_SYNC..", 0, -1, "\\My Documents\\kvMarkPDA.cdb"), E_Fail);
    EXPECT_EQ(toDesktop(desktopFile.c_str(), "M_SYNC..", 0, -1, "\\My Documents\\kvMarkPDA.cdb"), S_Ok);
}

} // namespace
} // namespace kv
