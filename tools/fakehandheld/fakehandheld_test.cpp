// The fake handheld's files, as the synchroniser reads them, and what it prints of the desktop's.
#include <gtest/gtest.h>

#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the program as a child process on a device root of its own, then checks the files
// left there or the text printed.
class FakeHandheld : public ::testing::Test {
protected:
    // Takes its arguments by value so that the root can go in front: {"ready"} is run as ROOT
    // ready.
    kvtest::ChildResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), root.string());
        return kvtest::RunChild(KV_FAKEHANDHELD, args);
    }
    std::string Bytes(const std::string& name) const {
        std::string bytes;
        EXPECT_EQ(kv::ReadWholeFile(root / "My Documents" / name, bytes), 0) << name;
        return bytes;
    }

    // Declared before root, which is built from it: members are initialised in the order of
    // declaration.
    kvtest::TempFolder temp{"kv_fakehandheld_"};
    const fs::path root = temp / "device";
};

TEST_F(FakeHandheld, WritesTheHandshakeFilesInTheirEncodings) {
    ASSERT_EQ(Run({"ident", "{AB}"}).ExitCode, 0);
    // The length is given because the text holds NUL bytes: four characters, two bytes each, low
    // byte first, make 8.
    EXPECT_EQ(Bytes("mvIdent.txt"), std::string("{\0A\0B\0}\0", 8));
    ASSERT_EQ(Run({"ready"}).ExitCode, 0);
    EXPECT_TRUE(fs::exists(root / "My Documents" / "mvReady.txt"));
    ASSERT_EQ(Run({"changed", "1234", "Ærø"}).ExitCode, 0);
    // One byte a letter in Windows-1252: Æ is C6 and ø is F8.
    EXPECT_EQ(Bytes("mvChanged.txt"), "1234\r\n\xC6r\xF8\r\n");
    // Without lines the file is still written, empty, in place of the earlier list.
    ASSERT_EQ(Run({"changed"}).ExitCode, 0);
    EXPECT_EQ(Bytes("mvChanged.txt"), "");
}

TEST_F(FakeHandheld, APropertysDatabaseHoldsTheFixturesRowsAndRefusesUnknownTables) {
    kv::ReplaceFileContents(temp / "rows.txt", "# the handheld's changes\nM_SYNC\tBHD\t17\t0\n");
    const kvtest::ChildResult made = Run({"cdb", "1234", (temp / "rows.txt").string()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    {
        kv::SqliteDatabase db(root / "My Documents" / "1234.cdb", kv::SqliteOpenMode::ReadOnly, 1000);
        kv::SqliteStatement rows(db, "SELECT * FROM M_SYNC");
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.ColumnText(0), "BHD");
        EXPECT_EQ(rows.ColumnText(1), "17");
        EXPECT_FALSE(rows.Step());
    }
    // The first row is valid, so the refusal comes when the new file already holds a row; that
    // file is removed and not renamed over 1234.cdb. The second line is looked up whole, up to its
    // tab, as a table name and is not run as SQL.
    kv::ReplaceFileContents(temp / "bad.txt", "M_SYNC\tBHD\t18\t0\nM_SYNC; DROP TABLE M_SYNC\tx\n");
    const kvtest::ChildResult refused = Run({"cdb", "1234", (temp / "bad.txt").string()});
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_NE(refused.Err.find("ukendt tabel"), std::string::npos) << refused.Err;
    kv::SqliteDatabase db(root / "My Documents" / "1234.cdb", kv::SqliteOpenMode::ReadOnly, 1000);
    kv::SqliteStatement count(db, "SELECT COUNT(*) FROM M_SYNC");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnText(0), "1") << "the old database stays";
    // Refused for its dots and slash, before a path is made from it.
    EXPECT_NE(Run({"cdb", "../x", (temp / "rows.txt").string()}).ExitCode, 0);
}

TEST_F(FakeHandheld, PrintsTheDesktopsFilesAndTheJournal) {
    // No earlier run has made the folder in this test.
    fs::create_directories(root / "My Documents");
    kv::ReplaceFileContents(root / "My Documents" / "mvRead.txt",
                            std::string("D\0a\0t\0a\0 \0i\0n\0d\0l\0\xE6\0s\0t\0", 24));
    kv::ReplaceFileContents(root / "My Documents" / "mvBedrifter.txt", "1234\r\n");
    kv::ReplaceFileContents(root / ".journal", "create \\My Documents\\mvRead.txt\n");
    const kvtest::ChildResult desktop = Run({"desktop"});
    EXPECT_EQ(desktop.ExitCode, 0);
    // The order is that of the program's own list, absent files are skipped, and CR LF is printed
    // as the four characters \r\n, so a file stays on one line.
    EXPECT_EQ(desktop.Out, "mvRead.txt: Data indlæst\nmvBedrifter.txt: 1234\\r\\n\n");
    EXPECT_EQ(Run({"journal"}).Out, "create \\My Documents\\mvRead.txt\n");
}

} // namespace
