// A property-year converted as far as its fields go, against the expected tables and log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

// Runs whole property-years against a small database and compares the target's tables and the log
// with expected ones, for years that succeed and years that fail. Start loads the fixtures, may
// change the field database, starts the conversion and fills info with the key of the year:
// property 4711, harvest year 2003, DMEIF_OPLANDSNR 12. Failures are brought about by missing
// source rows, refusing triggers, file modes and a second connection. After a failure in the
// transaction, the target must look as it did before the call.
class RavnPropertyYearTest : public RavnFieldTest {
protected:
    void Start(const std::string& fixture, const char* removeFirst = nullptr) {
        // The braces choose the initializer_list overload; without them this method would call
        // itself without end.
        Start({fixture}, removeFirst);
    }
    void Start(std::initializer_list<std::string> fixtures, const char* removeFirst = nullptr) {
        LoadFixture(fixtures);
        if (removeFirst != nullptr) {
            // The statement goes past the field buffers, so they are made again before the
            // conversion starts and reads them.
            Exec(*connections->MarkdbConn, removeFirst);
            FreeDBBuffers();
            CreateDBBuffers();
        }
        StartConversion();
        // Begins with null fields, so whatever a test leaves unset counts as missing rather than
        // as zero.
        info = NullRec<fr::TRec_M_WMT_EJENDOMINFO>(M_WMT_EJENDOMINFO);
        PutFieldText(info.DMEIF_EJENDOM_ID, "4711");
        info.DMEIF_HOSTAAR = 2003;
        info.DMEIF_OPLANDSNR = 12;
    }

    fr::TRec_M_WMT_EJENDOMINFO info{};
};

// The base case: a direct call on an empty target, with neither clean-up nor transaction.
TEST_F(RavnPropertyYearTest, TheMinimalPropertyYear) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("minimal");
    EXPECT_EQ(logLines, ExpectedLines("expected/minimal/log.txt"));
}

// The minimal year with a second field (soil samples, history, sub-catchments, stations), the
// crop's applications and harvest, and the property's grazing livestock; the crop's type is
// grazed (removal group 1) and takes manure of efficiency group 1.
TEST_F(RavnPropertyYearTest, TheFieldPropertyYear) {
    Start({"minimal.txt", "field.txt", "applications.txt", "grazing.txt", "harvest.txt"});
    Exec(Source(),
         "update LK_AFGROEDETYPE set L1AGT_UDBINDGRP = 1, L1AGT_NYTTEGRP = 1 where L1AGT_NORMNR = 10");
    // The update above went straight to the database, so the conversion's buffers are loaded again
    // to pick up the changed crop type.
    conversion->FreeConvBuffers();
    conversion->CreateConvBuffers();
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("field");
    EXPECT_EQ(logLines, ExpectedLines("expected/field/log.txt"));

    // Converted again in its transaction, the year has the same rows under the same ids.
    logLines.clear();
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("field");
    // The same log file fits both runs, so the clean-up and the transaction may add no lines of
    // their own to a year that succeeds.
    EXPECT_EQ(logLines, ExpectedLines("expected/field/log.txt"));
}

// Does by hand what the transaction method does before it converts. The expected tables hold the
// ids as well, so the clean-up must make the ids of the deleted rows available again.
TEST_F(RavnPropertyYearTest, ARerunAfterTheCleanUpWritesTheSameRowsUnderTheSameIds) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    conversion->DeletePriorConversion("4711", 12, 2003);
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("minimal");
}

// With M_EJENDOMINFO empty, ConvertPropertyYear returns before its first insert, so even the
// property-level tables must stay empty.
TEST_F(RavnPropertyYearTest, AYearWithoutPropertyInformationWritesNothing) {
    Start("minimal.txt", "delete from M_EJENDOMINFO");
    EXPECT_FALSE(conversion->ConvertPropertyYear(info));
    ExpectTables("empty");
    // The level given to WriteConvLog shows as a prefix: 2 gives "*** ", 3 gives "!!! " and 4
    // gives "### ". This line is of level 2.
    EXPECT_THAT(logLines, testing::Contains(
                              testing::EndsWith("*** Ejendom: 4711 mangler ejendomsinfo for høstår 2003")));
}

// The crop type is looked up twice. ComputeRemovalTotals logs the failure at level 3 and leaves
// the crop out of the totals; ConvertSubFieldYear logs it at level 2 and skips the crop. The field
// keeps its row in AAD_MARKER, while the crop gets none in AAD_AFGROEDER.
TEST_F(RavnPropertyYearTest, ACropWithoutCropTypeIsLoggedAndTheYearGoesOn) {
    Start("minimal.txt");
    UpdateSource("update LK_AFGROEDETYPE set L1AGT_NORMNR = 99");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    // The removal totals come before any sub-field is converted, and name the crop's own.
    EXPECT_THAT(logLines,
                testing::Contains(
                    "!!! Kunne ikke finde post i LK_AFGROEDETYPE:     10  0LQV Pr. 20020801 på mark: 1-0"));
    EXPECT_THAT(logLines, testing::Contains("*** LK_AFGROEDETYPE:     10  0LQV mangler på mark: 1-0"));
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 1);
    EXPECT_EQ(Rows(Target(), AAD_AFGROEDER), 0);
}

TEST_F(RavnPropertyYearTest, ARefusedSubFieldEndsTheYearUnconverted) {
    Start("minimal.txt");
    conversion->AcceptSubField = [](const fr::TRec_M_DELMARKAAR&) { return false; };
    // The year ends as a year does, unconverted; in its transaction nothing of it stays.
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    // The log equals that of a full year, closing line included, because a refusal only breaks off
    // the sub-field loop.
    EXPECT_EQ(logLines, ExpectedLines("expected/minimal/log.txt"));
    ExpectTables("empty");
    EXPECT_FALSE(conversion->ConvertPropertyYear(info));
    // Outside a transaction the property-level rows of the refused year are still inserted, so
    // only the field table is expected to be empty.
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
}

// The second run deletes the first run's rows before it fails, so the rollback has to bring back
// deleted rows as well as remove new ones.
TEST_F(RavnPropertyYearTest, AnErrorInsideTheYearRollsBackToTheEarlierConversion) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");

    // Without a municipality the crop's norm row raises after its crop row was written.
    Exec(*connections->MarkdbConn, "update M_EJENDOMINFO set EIF_KOMMUNENR = NULL");
    FreeDBBuffers();
    CreateDBBuffers();
    logLines.clear();
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_THAT(logLines, testing::Contains(
                              testing::AllOf(testing::StartsWith("### "), testing::HasSubstr("kommune"))));
    // The exception leaves ConvertPropertyYear before its closing line is logged.
    EXPECT_THAT(logLines, testing::Not(testing::Contains(testing::HasSubstr("SLUT"))));
    ExpectTables("minimal");

    // The next conversion goes on from the reloaded buffers.
    Exec(*connections->MarkdbConn, "update M_EJENDOMINFO set EIF_KOMMUNENR = 791");
    FreeDBBuffers();
    CreateDBBuffers();
    EXPECT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");
}

// The trigger refuses a row that comes after others of the year have been inserted, so the empty
// tables show that the rollback covers those too. The log line must name the refusing table.
TEST_F(RavnPropertyYearTest, ARowTheTargetRefusesLeavesNothingOfTheYear) {
    Start("minimal.txt");
#ifdef KV_ODBC_TEST_POSTGRES
    // Postgres needs a function for the trigger to call, while SQLite takes the raise in the
    // trigger's own body.
    Exec(Target(), "create function refuse_norm() returns trigger as $$ begin raise exception 'nej'; end $$ "
                   "language plpgsql");
    Exec(Target(), "create trigger refuse_norm before insert on AAD_NORMER for each row execute function "
                   "refuse_norm()");
#else
    Exec(Target(),
         "create trigger refuse_norm before insert on AAD_NORMER begin select raise(abort, 'nej'); end");
#endif
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_THAT(logLines, testing::Contains(
                              testing::AllOf(testing::StartsWith("### "), testing::HasSubstr("AAD_NORMER"))));
    ExpectTables("empty");
}

// The trigger is made after the first conversion, because a row trigger fires only when there are
// rows to delete. The failure then strikes in DeletePriorConversion, before anything of the new
// year is written.
TEST_F(RavnPropertyYearTest, ADeleteTheTargetRefusesFailsTheYearAndKeepsTheEarlierConversion) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
#ifdef KV_ODBC_TEST_POSTGRES
    Exec(Target(),
         "create function refuse_delete() returns trigger as $$ begin raise exception 'nej'; end $$ "
         "language plpgsql");
    Exec(Target(), "create trigger refuse_delete before delete on AAD_MARKER for each row execute function "
                   "refuse_delete()");
#else
    Exec(Target(),
         "create trigger refuse_delete before delete on AAD_MARKER begin select raise(abort, 'nej'); end");
#endif
    // Whether the layer raises the refusal or only reports it, the year fails.
    const bool raise = layer.RaiseODBCErrors;
    for (const bool raising : {true, false}) {
        SCOPED_TRACE(raising ? "raised" : "reported");
        layer.RaiseODBCErrors = raising;
        logLines.clear();
        EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
        // Put back before the checks, so that they and the next round run under the layer's usual
        // setting.
        layer.RaiseODBCErrors = raise;
        EXPECT_THAT(logLines, testing::Contains(testing::AllOf(testing::StartsWith("### "),
                                                               testing::HasSubstr("AAD_MARKER"))));
        // The clean-up comes before ConvertPropertyYear, which logs the opening line, so a failed
        // delete must leave no such line.
        EXPECT_THAT(logLines, testing::Not(testing::Contains(testing::HasSubstr("START"))));
        ExpectTables("minimal");
    }
}

// The mode of a file or folder for the test's run, put back however it ends.
class TModeForTest {
public:
    TModeForTest(std::filesystem::path path, std::filesystem::perms mode)
        : path_(std::move(path)), saved_(std::filesystem::status(path_).permissions()) {
        std::filesystem::permissions(path_, mode);
    }
    ~TModeForTest() { std::filesystem::permissions(path_, saved_); }
    TModeForTest(const TModeForTest&) = delete;
    TModeForTest& operator=(const TModeForTest&) = delete;

private:
    // Must stay declared before saved_: members are initialised in this order, and saved_ is read
    // through path_ once the argument has been moved from.
    std::filesystem::path path_;
    std::filesystem::perms saved_;
};

TEST_F(RavnPropertyYearTest, ATargetWithoutWritePermissionIsRefusedBeforeAnythingIsWritten) {
    if (Postgres())
        GTEST_SKIP() << "a server's read-only role is refused by the server (TargetVersion)";
    using std::filesystem::perms;
    const std::filesystem::path file = folder / "wmt_til.mdb";
    struct Case {
        std::filesystem::path path;
        perms mode;
        std::string message;
    } cases[] = {
        {file, perms::owner_read | perms::group_read | perms::others_read,
         "RAVN-databasen " + file.string() + " er skrivebeskyttet"},
        {folder, perms::owner_read | perms::owner_exec,
         "Mappen " + folder.string() + " med RAVN-databasen er skrivebeskyttet"},
    };
    Start("minimal.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        logLines.clear();
        {
            // The inner block gives the mode back before the tables are read and the next case
            // begins.
            const TModeForTest readOnly(c.path, c.mode);
            EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
            int32_t structVers = 0, til = 0, fra = 0;
            EXPECT_FALSE(conversion->CheckTargetVersion(structVers, til, fra));
            EXPECT_EQ(structVers, -1);
        }
        // The reason is logged twice: at level 4 by ConvertPropertyYearInTransaction and at level
        // 3 by CheckTargetVersion.
        EXPECT_THAT(logLines, testing::Contains(
                                  testing::AllOf(testing::StartsWith("### "), testing::EndsWith(c.message))));
        EXPECT_THAT(logLines, testing::Contains(
                                  testing::AllOf(testing::StartsWith("!!! "), testing::EndsWith(c.message))));
        ExpectTables("empty");
    }
    // Written again, the target converts.
    EXPECT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");
}

TEST_F(RavnPropertyYearTest, AYearAnotherConnectionHoldsTheTargetForFailsWhole) {
    if (Postgres())
        GTEST_SKIP() << "the server lets the two transactions write side by side";
    Start("minimal.txt");
    {
        // Another conversion's transaction, open on its own connection.
        ODBCdbCl other(ODBCdbCl::Unconnected{}, layer);
        other.DriverConnect(SQLiteConnectString(folder / "wmt_til.mdb", true, 200));
        TODBCTransaction pending(other);
        // SQLite lets one connection at a time hold the write lock; this uncommitted insert makes
        // sure that it is the other one.
        Exec(other, "insert into AAD_DE values (120399, 1, 5)");
        EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
        EXPECT_THAT(logLines, testing::Contains(testing::StartsWith("### ")));
    }
    // Leaving the block rolled back the other transaction, so its row 120399 is gone as well and
    // the lock is free for the next run.
    ExpectTables("empty");
    logLines.clear();
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");
}

} // namespace
} // namespace kv::test
