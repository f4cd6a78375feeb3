// kvSettings.mdb opened and raised to version 1.2, on settings files of the tests' own.
#include "transfer/pocksync/dtm_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Opens settings files built from SQL by each test and looks at the tables, the log and the
// message boxes afterwards. Where a file must stay untouched, its bytes are compared before and
// after, which also catches a write that leaves the rows the same. OldSettings is a database from
// before the Version table, in which each PDAID row still carries its own link to a property.
// Several tests go through a series of states on one file, so the order of their steps matters.
const char* const OldSettings =
    "CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40), Bedrift TEXT(8), "
    "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1));"
    "INSERT INTO PDAID VALUES (1, '{A1}', 'Mark-PDA Ærø', '1234', 2003, 2005, 'N');"
    "INSERT INTO PDAID VALUES (2, '{B2}', 'Uden bedrift', '00000000', 0, 0, 'J');"
    "INSERT INTO PDAID VALUES (3, '{C3}', 'Marken''s', '5678', 2004, 2004, 'J');";

std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(file, bytes), 0) << file;
    return bytes;
}

class SettingsDatabase : public test::SyncBaseFolder {
protected:
    std::string Version() const { return Rows(Settings(), "SELECT Version FROM Version"); }
};

// Devices 1 and 3 have a property and become links 1 and 2, with their own TvingNormOpd; device 2
// has 00000000 and gets none. PDAID keeps all three devices but loses the four link columns.
TEST_F(SettingsDatabase, AnOldDatabaseGetsItsVersionAndItsLinksMoveOutOfPdaid) {
    MakeSettings(OldSettings);
    ASSERT_TRUE(dtm->openSettingsDatabase());
    EXPECT_EQ(Version(), "1.2");
    EXPECT_EQ(Rows(Settings(), "SELECT * FROM PDABedrift ORDER BY ID"),
              "1,1,1234,2003,2005,N|2,3,5678,2004,2004,J")
        << "Bedrift 00000000 is no link";
    EXPECT_EQ(Rows(Settings(), "SELECT * FROM PDAID ORDER BY ID"),
              "1,{A1},Mark-PDA Ærø|2,{B2},Uden bedrift|3,{C3},Marken's");
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(boxes, std::vector<std::string>{});

    // Leaves out ID and TvingNormOpd to show what the new table fills in: the next key after 1 and
    // 2, and the default J.
    Exec(Settings(),
         "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar) VALUES (2, '1111', 2005, 2006)");
    EXPECT_EQ(Rows(Settings(), "SELECT TvingNormOpd FROM PDABedrift WHERE Bedrift = '1111'"), "J");
    EXPECT_EQ(Rows(Settings(), "SELECT max(ID) FROM PDABedrift"), "3") << "the key is given by the database";

    // The second open finds 1.2 and must not write at all, which equal rows alone would not prove.
    const std::string before = Bytes(Settings());
    ASSERT_TRUE(dtm->openSettingsDatabase());
    EXPECT_EQ(Bytes(Settings()), before) << "a database at 1.2 is left as it is";
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(SettingsDatabase, EachFailingStepIsLoggedAndOnlyTheVersionUpdateFailsTheOpen) {
    // An upgrade that stopped before its version: PDABedrift is there and PDAID has lost its links.
    MakeSettings("CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
                 "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8));"
                 "INSERT INTO PDABedrift VALUES (1, 1, '1234');"
                 "CREATE TABLE version (Version FLOAT); INSERT INTO version VALUES (1.1999);");
    // PDABedrift exists, and PDAID has no Bedrift to copy or drop, so all three steps fail. The
    // open still succeeds because the version can be written.
    ASSERT_TRUE(dtm->openSettingsDatabase());
    EXPECT_EQ(log, (std::vector<std::string>{"Kunne ikke oprette tabel: PDABedrift",
                                             "Kunne ikke indsætte data i tabel: PDABedrift",
                                             "Kunne ikke droppe gamle felter i: PDAID"}));
    EXPECT_EQ(Version(), "1.2") << "the table found whatever its case, 1.1999 is below 1.2";
    EXPECT_EQ(Rows(Settings(), "SELECT * FROM PDABedrift"), "1,1,1234");

    // A Version table the update cannot write: the whole upgrade is undone.
    log.clear();
    // Works on the file left by the first half. Version now lacks the column of that name, so both
    // reading and updating the version fail. PDABedrift is gone and can be created again, and the
    // column Bedrift added next can be dropped.
    MakeSettings("DROP TABLE version; CREATE TABLE Version (Udgave FLOAT); DROP TABLE PDABedrift;");
    Exec(Settings(), "ALTER TABLE PDAID ADD COLUMN Bedrift TEXT(8)");
    const std::string before = Bytes(Settings());
    EXPECT_FALSE(dtm->openSettingsDatabase());
    EXPECT_EQ(log, (std::vector<std::string>{"Kunne ikke indsætte data i tabel: PDABedrift",
                                             "Kunne ikke droppe gamle felter i: PDAID",
                                             "Kunne ikke opdatere version til 1.2"}))
        << "PDAID lacks Startaar";
    // The one box comes from the failed reading of the version; the steps after it are only
    // logged.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error 0, ", 0), 0u) << boxes[0];
    // Creating PDABedrift and dropping Bedrift had both worked by then, so equal bytes show that
    // they were rolled back.
    EXPECT_EQ(Bytes(Settings()), before);
}

TEST_F(SettingsDatabase, ADatabaseWithAVersionOfOneTwoOrMoreIsNotUpgraded) {
    // 1.20004 is 12000 after rounding to four decimals and so counts as 1.2. The same file is used
    // for each version, hence the DROP TABLE before the new one.
    for (const char* version : {"1.2", "1.20004", "2"}) {
        MakeSettings(std::string("DROP TABLE IF EXISTS Version; CREATE TABLE Version (Version FLOAT);"
                                 "INSERT INTO Version VALUES (") +
                     version + ");");
        const std::string before = Bytes(Settings());
        EXPECT_TRUE(dtm->openSettingsDatabase()) << version;
        EXPECT_EQ(Bytes(Settings()), before) << version;
    }
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(SettingsDatabase, AMissingReadOnlyOrLockedDatabaseFailsAndStaysAsItWas) {
    // No settings file has been made yet, so opening must fail without creating one.
    EXPECT_FALSE(dtm->openSettingsDatabase());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("kvSettings.mdb"), std::string::npos) << log[0];
    EXPECT_FALSE(fs::exists(Settings())) << "never created";

    MakeSettings(OldSettings);
    const std::string before = Bytes(Settings());
    fs::permissions(Settings(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    log.clear();
    EXPECT_FALSE(dtm->openSettingsDatabase());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Fejl: Filen er skrivebeskyttet: " + Settings().string());
    EXPECT_EQ(Bytes(Settings()), before);
    // The steps below write to this file again, so the write permission has to come back first.
    fs::permissions(Settings(), fs::perms::owner_write, fs::perm_options::add);

    log.clear();
    {
        // A second connection holds the exclusive lock during the call. The block ends it before
        // the bytes are read and the file is replaced.
        SqliteDatabase other(Settings(), SqliteOpenMode::ExistingOnly, 0);
        other.Exec("BEGIN EXCLUSIVE");
        EXPECT_FALSE(dtm->openSettingsDatabase());
        other.Exec("ROLLBACK");
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Fejl: ", 0), 0u) << log[0];
    EXPECT_EQ(Bytes(Settings()), before);

    // A file that is no database is reported, not repaired.
    ReplaceFileContents(Settings(), std::string(4096, 'x'));
    log.clear();
    // SQLite may find out only at the first statement that a file is no database. The open and the
    // table query log with the same start, so the check holds for both.
    EXPECT_FALSE(dtm->openSettingsDatabase());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Fejl: ", 0), 0u) << log[0];
    EXPECT_EQ(Bytes(Settings()), std::string(4096, 'x'));
}

} // namespace
} // namespace kv::pocksync
