// The lock register on a fresh menu database: who refuses whom, single-user and per-user mode,
// the clean-up at sign-on, the cut ids and the daily lock log.
#include "menu/lock_register.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_backend_fixture.h"

namespace kv {
namespace {

// Runs TAdgang and the lock log against the fixture's database, with MENUDB_ADGANG created anew
// for each test. The Laas methods answer true for a refusal, so EXPECT_FALSE on them means that
// the lock was granted. A TAdgang does not release its row when it is destroyed, so temporaries
// made by Lock leave rows behind that later steps and the row counts rely on. Later is the usual
// lock time, and Earlier marks rows left from before.
constexpr TLockMode MultiUser{true, false};
constexpr TLockMode PerUser{true, true};
constexpr TTimeStampRec Earlier{2026, 12, 1, 8, 0, 0, 0};
constexpr TTimeStampRec Later{2026, 12, 1, 9, 0, 0, 0};

class LockRegister : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        // A skip in the base class does not leave this function, so it must return before db is
        // used.
        if (IsSkipped())
            return;
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(MENUDB_ADGANG), 0);
        // The log file name and the sign-on time belong to the process, so without this a test
        // would inherit them from the one before.
        ResetLaaseLog();
    }
    void TearDown() override {
        ResetLaaseLog();
        ConnectedBackendTest::TearDown();
    }

    // The type is set to "Aktiv", so log lines for a release carry that word and not "Ophævet".
    TAdgang Lock(int32_t fag, char emne, const std::string& id, const std::string& user, TLockMode mode = MultiUser,
                 const TTimeStampRec& time = Later) {
        return TAdgang(*db, mode, fag, emne, id, user, "Aktiv", time);
    }
};

TEST_F(LockRegister, WhoRefusesWhomWhileUHoldsAMemberEditLock) {
    TAdgang held = Lock(MenuLockModule, 'M', "1234", "U");
    ASSERT_FALSE(held.LaasFag());
    EXPECT_TRUE(Lock(MenuLockModule, 'M', "1234", "V").LaasFag()) << "the same member, subject and module";
    // Module 3 with subject E matches no row held by U, and there is no 'D' row, so this lock is
    // granted and adds the second row.
    TAdgang field = Lock(3, 'E', "1234", "V");
    EXPECT_FALSE(field.LaasFag()) << "another module on the same member";
    // LaasEjendom compares the id alone and so meets both rows of 1234.
    EXPECT_TRUE(Lock(MenuLockModule, 'M', "1234", "V").LaasEjendom()) << "the whole member";
    EXPECT_EQ(Rows(MENUDB_ADGANG), 2);

    EXPECT_TRUE(held.SletLaas());
    EXPECT_TRUE(field.SletLaas());
    EXPECT_EQ(Rows(MENUDB_ADGANG), 0) << "each lock deletes exactly its own row";
}

TEST_F(LockRegister, ABackupRowRefusesEveryLockAndABackupGivesWayOnlyToTheOwnSignOn) {
    TAdgang signOn = Lock(MenuLockModule, 'B', "ABC", "ABC");
    ASSERT_FALSE(signOn.LaasFag());
    // The condition leaves out the row with module MenuLockModule, subject B and user ABC. After
    // the insert the second read finds just the new 'D' row, which is the one row allowed.
    TAdgang backup = Lock(MenuLockModule, 'D', "", "ABC");
    EXPECT_FALSE(backup.LaasDatabase()) << "the own sign-on row does not stand in the way";
    EXPECT_TRUE(Lock(10, 'E', "1001", "XYZ").LaasFag()) << "a backup row refuses every lock";
    EXPECT_TRUE(Lock(MenuLockModule, 'D', "", "XYZ").LaasDatabase());
    // The 'D' row must go first, or it would refuse the member edit lock that follows.
    ASSERT_TRUE(backup.SletLaas());

    TAdgang edit = Lock(MenuLockModule, 'M', "1001", "ABC");
    ASSERT_FALSE(edit.LaasFag());
    EXPECT_TRUE(Lock(MenuLockModule, 'D', "", "ABC").LaasDatabase()) << "the own member edit lock refuses";
}

TEST_F(LockRegister, SingleUserGrantsEverythingAndWritesNothing) {
    // Both members of TLockMode are false by default, so the lock and release calls return before
    // they reach the database.
    const TLockMode single{};
    TAdgang a = Lock(MenuLockModule, 'M', "1234", "U", single);
    EXPECT_FALSE(a.LaasFag());
    EXPECT_FALSE(Lock(MenuLockModule, 'M', "1234", "V", single).LaasFag());
    EXPECT_TRUE(a.SletLaas());
    EXPECT_EQ(Rows(MENUDB_ADGANG), 0);
}

TEST_F(LockRegister, AStaleOwnSignOnRowGivesWayOnlyInPerUserMode) {
    // The row of 08:00 stays behind as if an earlier run had ended without releasing it. The next
    // attempt in multi-user mode is refused by it; the one in per-user mode deletes it and inserts
    // a row of 09:00, which the query for times after 08:30 then finds.
    ASSERT_FALSE(Lock(MenuLockModule, 'B', "ABC", "ABC", MultiUser, Earlier).LaasFag());
    EXPECT_TRUE(Lock(MenuLockModule, 'B', "ABC", "ABC").LaasFag());
    EXPECT_FALSE(Lock(MenuLockModule, 'B', "ABC", "ABC", PerUser).LaasFag());
    EXPECT_EQ(Rows(MENUDB_ADGANG), 1);
    EXPECT_EQ(Rows(MENUDB_ADGANG, "where ADG_OPTID > {ts '2026-12-01 08:30:00'}"), 1) << "the new row replaced it";
}

TEST_F(LockRegister, SignOnRemovesTheUsersOlderModuleRowsOnly) {
    ASSERT_FALSE(Lock(10, 'E', "1001", "ABC", MultiUser, Earlier).LaasFag());
    // This row is as old as the one of ABC, so its survival shows that the user decides and not
    // the age alone.
    ASSERT_FALSE(Lock(3, 'E', "1001", "XYZ", MultiUser, Earlier).LaasFag());
    // A granted lock of MenuLockModule starts the clean-up: the 08:00 row of ABC in module 10 lies
    // before the sign-on at 09:00 and is deleted.
    ASSERT_FALSE(Lock(MenuLockModule, 'B', "ABC", "ABC").LaasFag());
    EXPECT_EQ(Rows(MENUDB_ADGANG, "where ADG_BRUGER = 'ABC'"), 1) << "only the sign-on row stays";
    EXPECT_EQ(Rows(MENUDB_ADGANG, "where ADG_BRUGER = 'XYZ'"), 1) << "another user's rows stay";
}

TEST_F(LockRegister, IdsAndUsersAreTrimmedUpperCasedAndCut) {
    TAdgang lock = Lock(10, 'E', " 12345678abcd", "abcde");
    EXPECT_STREQ(lock.Row().ADG_ID, "12345678");
    EXPECT_STREQ(lock.Row().ADG_BRUGER, "ABC");
    // The escapes are æ, ø and å in Windows-1252, one byte each, so upper-casing changes the bytes
    // but not the length.
    TAdgang danish = Lock(10, 'E', "\xE6\xF8\xE5'x", "\xE6q");
    EXPECT_STREQ(danish.Row().ADG_ID, "\xC6\xD8\xC5'X");
    ASSERT_FALSE(danish.LaasFag()) << "a quote is a character like any other";
    EXPECT_TRUE(Lock(10, 'E', "\xE6\xF8\xE5'x", "k").LaasFag());
    EXPECT_TRUE(danish.SletLaas());
    EXPECT_EQ(Rows(MENUDB_ADGANG), 0);
}

TEST_F(LockRegister, AnEmptyIdMatchesAnEmptyOrNullColumn) {
    ASSERT_FALSE(Lock(MenuLockModule, 'A', "", "ABC").LaasFag());
    // Inserted with plain SQL because a TAdgang holds an empty text for a missing id and has no
    // way to express NULL.
    Exec("insert into MENUDB_ADGANG (ADG_FAG, ADG_EMNE, ADG_ID, ADG_BRUGER, ADG_TYPE) values (1, 'N', NULL, 'QQ', 'x')");
    EXPECT_TRUE(Lock(MenuLockModule, 'A', "", "XYZ").LaasFag());
    EXPECT_TRUE(Lock(1, 'N', "", "XYZ").LaasFag()) << "a NULL id is an empty id";
    // The release builds its condition with the same TextTerm as the lock, so it finds the NULL id
    // as well.
    EXPECT_TRUE(TAdgang(*db, MultiUser, 1, 'N', "", "QQ", "", Later).SletLaas());
    EXPECT_EQ(Rows(MENUDB_ADGANG, "where ADG_BRUGER = 'QQ'"), 0);
}

TEST_F(LockRegister, BreakingAUsersLocksDeletesThemAll) {
    ASSERT_FALSE(Lock(MenuLockModule, 'B', "ABC", "ABC").LaasFag());
    ASSERT_FALSE(Lock(10, 'E', "1001", "ABC").LaasFag());
    ASSERT_FALSE(Lock(10, 'E', "1002", "XYZ").LaasFag());
    // Only the user matters to BrydBrugersLaase; module 0, subject B and the empty id play no part
    // in choosing the rows.
    EXPECT_TRUE(Lock(0, 'B', "", "ABC").BrydBrugersLaase());
    EXPECT_EQ(Rows(MENUDB_ADGANG), 1);
    EXPECT_FALSE(Lock(0, 'B', "", "ABC").BrydBrugersLaase()) << "none left";
}

TEST_F(LockRegister, TheLockLogIsWrittenOnlyWhileItsMarkerFileExists) {
    const std::string logFolder = (folder / "menudata").string();
    std::filesystem::create_directories(logFolder);
    InitLaaseLog(logFolder + "/");
    EXPECT_EQ(LaaseLogFile(), "");
    // Taken while the log is off; the last check looks for this id 1001 in the log and must not
    // find it.
    ASSERT_FALSE(Lock(10, 'E', "1001", "ABC").LaasFag());

    // An empty file is enough, since InitLaaseLog tests only that it exists.
    std::ofstream(logFolder + "/menulog.ini").close();
    InitLaaseLog(logFolder + "/");
    ASSERT_NE(LaaseLogFile(), "");
    EXPECT_NE(LaaseLogFile().find("menulog_"), std::string::npos);
    TAdgang lock = Lock(3, 'E', "1002", "ABC");
    ASSERT_FALSE(lock.LaasFag());
    ASSERT_TRUE(lock.SletLaas());
    std::ifstream in(LaaseLogFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.rfind("ADG_FAG;ADG_EMNE;ADG_ID;ADG_BRUGER;ADG_TYPE;ADG_OPTID;paramstr(0)\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("\r\n3;E;1002;ABC;Aktiv;01-12-2026 09:00:00;"), std::string::npos) << log;
    // The search starts one character after the first hit, so it passes the line of the lock and
    // can match only a second line, that of the release.
    EXPECT_NE(log.find("\r\n3;E;1002;ABC;Aktiv;", log.find("3;E;1002") + 1), std::string::npos)
        << "the lifting is logged too: " << log;
    EXPECT_EQ(log.find("1001"), std::string::npos) << "nothing before the marker existed";
}

} // namespace
} // namespace kv
