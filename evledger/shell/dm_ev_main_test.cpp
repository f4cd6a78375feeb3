/*
 * Runs the database manager against real SQLite files in a temporary folder tree. The fixture lays
 * out the template, the norms and the paths; a test prepares store, guard or backups, then
 * constructs TdmEvMain, whose constructor performs the whole start. Results are read back from the
 * files over separate connections, and the error hook gathers the boxes so that they can be
 * counted. Many tests put the manager in an inner block, because its destructor does the copy
 * back: what the exit leaves behind can be checked only after that block.
 */
#include "evledger/shell/dm_ev_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include "datalayer/general/user_message_hooks.h"
#include "platform/dao/dao_engine_choice.h"
#include "platform/folder_lock.h"
#include "platform/ini_file.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Holds no STRUKTURVERSION row, so a property made from it reads as version 0. The AUTOINCREMENT
// keys number rows from 1 in the order of insertion, which the period tests rely on when they
// expect fixed ids.
const char* kPropertySchema =
    "CREATE TABLE tbl_diverse (f_div_id INTEGER PRIMARY KEY AUTOINCREMENT, f_div_beskrivelse varchar(50),"
    " f_div_vaerdi varchar(50));"
    "CREATE TABLE TBL_MEDLEM (F_MED_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_MED_KOM_ID INTEGER, f_med_nr varchar(20));"
    "CREATE TABLE TBL_PERIODE (F_PER_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_PER_MED_ID INTEGER,"
    " F_PER_PERIODE_START DATETIME, F_PER_PERIODE_SLUT DATETIME);";

// A base folder with its work, norm, property and interval folders and the module's template.
class DatabaseManagerTest : public ::testing::Test {
protected:
    // Prepares folders and settings but makes no manager, so a test can still change the settings
    // or plant files before the start. The store is left out on purpose: without it the start
    // falls back on the template.
    void SetUp() override {
        // The hook captures the fixture, so TearDown must reset it before the fixture goes.
        MessageHooks().error = [this](const std::string& text) { messages.push_back(text); };
        settings.arbejdDir = (base / "Arbejd").string();
        settings.normerDir = (base / "Normer").string();
        settings.ejendomDir = (base / "Ejendom").string();
        settings.intervalDir = (base / "Interval").string();
        settings.moduleDir = (base / "EvLedger").string();
        settings.memberNumber = "4711";
        // No pause between copy-back tries, so a test in which they all fail does not wait.
        settings.copyBackDelay = std::chrono::milliseconds(0);
        fs::create_directories(base / "EvLedger" / "Data");
        Exec(base / "EvLedger" / "Data" / "ev.mdb", kPropertySchema);
        fs::create_directories(base / "Normer" / "EvLedger");
        // The norms start at version 13 with an empty crop table. Its key is a plain primary key,
        // as the counter test inserts ids of its own choice.
        Exec(norm, "CREATE TABLE tbl_norm_diverse (f_div_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " f_div_beskrivelse varchar(50), f_div_vaerdi varchar(50));"
                   "INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES ('STRUKTURVERSION', '13');"
                   "CREATE TABLE tbl_norm_afgroeder (f_afg_id INTEGER PRIMARY KEY, f_afg_navn varchar(50));");
    }
    void TearDown() override { ResetMessageHooks(); }
    // The connection closes at the end of the call, so a manager started afterwards finds a
    // finished file that nobody holds. Running a schema twice on one file fails on its CREATE
    // TABLE, so tests remove an old file first.
    static void Exec(const fs::path& file, const std::string& sql) {
        SqliteDatabase db(file, SqliteOpenMode::Create, 1000);
        db.Exec(sql);
    }
    // Gives the first column of the first row. A query without rows gives a marker instead of an
    // empty text, so a missing row cannot pass for an empty value. The read-only connection lets a
    // test look into the working copy while a manager has it open.
    static std::string Scalar(const fs::path& file, const std::string& sql) {
        SqliteDatabase db(file, SqliteOpenMode::ReadOnly, 1000);
        SqliteStatement st(db, sql);
        return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
    }
    // Must stay declared ahead of the paths below: members are initialised in order of
    // declaration, and those paths are built from it.
    kvtest::TempFolder base{"kv_evmain_"};
    fs::path norm = base / "Normer" / "EvLedger" / "Ev_NORM.MDB";
    fs::path store = base / "Ejendom" / "4711" / "EvLedger" / "Ev.MDB";
    fs::path work = base / "Arbejd" / "EvLedger" / "Ev.MDB";
    fs::path guard = base / "Interval" / "Ev_INI.INI";
    // The guard a run that crashed left: the store, the norms and their interval backups.
    void WriteCrashGuard() {
        // The interval folder must exist already; the callers make it first. No Arbejdskopi entry
        // is written, which sets a crash apart from a copy back that failed.
        TIniFile g(guard);
        g.WriteString("Ejendom", "DatabaseNavn", store.string());
        g.WriteString("Ejendom", "IntervalNavn", (base / "Interval" / "Ev_EJD.BAK").string());
        g.WriteString("Ejendom", "Ejendom", "4711");
        g.WriteString("Normer", "DatabaseNavn", norm.string());
        g.WriteString("Normer", "IntervalNavn", (base / "Interval" / "Ev_NORM.BAK").string());
    }
    EvMainSettings settings;
    std::vector<std::string> messages;
};

TEST_F(DatabaseManagerTest, AFirstStartWorksOnTheTemplateAndStoresItAtExit) {
    {
        TdmEvMain dm(settings);
        ASSERT_TRUE(dm.Ready()) << dm.CreateError();
        EXPECT_EQ(dm.WorkPropertyDbName, work);
        EXPECT_EQ(dm.StorePropertyDbName, store);
        EXPECT_TRUE(dm.dbEvEjendom.Connected());
        EXPECT_EQ(dm.NormVersion, 13);
        EXPECT_EQ(dm.PropertyVersion, 0);
        EXPECT_EQ(GetDaoEngineVersion(), 2);
        // While the program runs the changes live in the working copy alone; a new property gets
        // its store file at exit.
        EXPECT_FALSE(fs::exists(store));
        EXPECT_EQ(TIniFile(guard).ReadString("Ejendom", "Ejendom", ""), "4711");
        EXPECT_EQ(TIniFile(guard).ReadString("Normer", "IntervalNavn", ""), (base / "Interval" / "Ev_NORM.BAK").string());
        // Set twice to show that the second call updates the row the first one made. Two rows
        // would come out of the group_concat below as "9,9" instead of "9".
        dm.SetPropertyVersion(9);
        dm.SetPropertyVersion(9);
        dm.SetNormVersion(14);
        // The template has no member row, so this one was added by the start, with F_MED_KOM_ID
        // left null.
        EXPECT_EQ(Scalar(work, "SELECT count(*) FROM TBL_MEDLEM WHERE F_MED_KOM_ID IS NULL"), "1");
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(guard));
    EXPECT_EQ(Scalar(store, "SELECT group_concat(f_div_vaerdi) FROM tbl_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION'"), "9");
    EXPECT_EQ(Scalar(store, "SELECT f_med_nr FROM TBL_MEDLEM"), "4711");
    EXPECT_EQ(Scalar(norm, "SELECT f_div_vaerdi FROM tbl_norm_diverse"), "14");
    // The next start reads the stored copy; a read-only store is still written back.
    fs::permissions(store, fs::perms::owner_read, fs::perm_options::replace);
    {
        TdmEvMain again(settings);
        EXPECT_EQ(again.PropertyVersion, 9);
        // The copy must not inherit the store's read-only bit, or the session could not write to
        // it. The new version 10 then shows that the copy back gets past the same bit on the
        // store.
        EXPECT_NE(fs::status(work).permissions() & fs::perms::owner_write, fs::perms::none);
        again.SetPropertyVersion(10);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Scalar(store, "SELECT f_div_vaerdi FROM tbl_diverse"), "10");
}

// Joined to the property folder, "../4711" climbs out of it, an empty number names no subfolder,
// and "/etc" replaces the whole path because it is absolute. Each is refused with one box and
// before a working copy is made.
TEST_F(DatabaseManagerTest, AMemberNumberThatLeadsOutsideThePropertyFolderIsRefused) {
    for (const char* member : {"../4711", "", "/etc"}) {
        settings.memberNumber = member;
        messages.clear();
        TdmEvMain dm(settings);
        EXPECT_FALSE(dm.Ready()) << member;
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_FALSE(fs::exists(work));
    }
    // This is where "../4711" would have ended, one level above the property folder.
    EXPECT_FALSE(fs::exists(base / "4711"));
}

TEST_F(DatabaseManagerTest, TheMemberCheckPointsTheFirstPeriodAtTheMember) {
    fs::create_directories(store.parent_path());
    // The periods get ids 1 to 5 with end dates 2021 to 2025. Period 1 belongs to member 9, who
    // has no row, and the start is to move it to member 3.
    Exec(store, std::string(kPropertySchema) +
                    "INSERT INTO TBL_MEDLEM (F_MED_ID) VALUES (3);"
                    "INSERT INTO TBL_PERIODE (F_PER_MED_ID, F_PER_PERIODE_SLUT) VALUES"
                    " (9, '2021-12-31 00:00:00'), (3, '2022-12-31 00:00:00'), (3, '2023-12-31 00:00:00'),"
                    " (3, '2024-12-31 00:00:00'), (3, '2025-12-31 00:00:00');");
    TdmEvMain dm(settings);
    ASSERT_TRUE(dm.Ready()) << dm.CreateError();
    EXPECT_EQ(Scalar(work, "SELECT F_PER_MED_ID FROM TBL_PERIODE WHERE F_PER_ID = 1"), "3");
    // The existing member row is used; no second one is added.
    EXPECT_EQ(Scalar(work, "SELECT count(*) FROM TBL_MEDLEM"), "1");
    dm.qryGetPerioder.ParamByName("medlemsID").SetAsInteger(3);
    // The cut is the end date of period 3 itself, which shows that the limit is inclusive. Period
    // 1 can appear in the result only because the member check moved it to member 3.
    dm.qryGetPerioder.ParamByName("periodeSlut").SetAsDateTime(EncodeDate(2023, 12, 31));
    dm.qryGetPerioder.Open();
    std::vector<int64_t> ids;
    for (dm.qryGetPerioder.First(); !dm.qryGetPerioder.Eof(); dm.qryGetPerioder.Next()) {
        ids.push_back(dm.qryGetPerioder.FieldByName("F_PER_ID").AsInteger());
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{3, 2, 1}));

    // Ties on the third end date are kept, as TOP 3 keeps them, the latest made first; another
    // member's period takes no place among the three latest end dates.
    dm.qryGetPerioder.Close();
    // These rows get ids 6 and 7. With the cut at 2025-06-30 period 5 falls out, leaving 2024 (4),
    // 2023 (3) and 2022 (6 and 2), so four rows come back. Period 7 also ends in 2024 but belongs
    // to member 8.
    dm.dbEvEjendom.Execute("INSERT INTO TBL_PERIODE (F_PER_MED_ID, F_PER_PERIODE_SLUT) VALUES"
                           " (3, '2022-12-31 00:00:00'), (8, '2024-12-31 00:00:00')");
    dm.qryGetPerioder.ParamByName("periodeSlut").SetAsDateTime(EncodeDate(2025, 6, 30));
    dm.qryGetPerioder.Open();
    ids.clear();
    for (dm.qryGetPerioder.First(); !dm.qryGetPerioder.Eof(); dm.qryGetPerioder.Next()) {
        ids.push_back(dm.qryGetPerioder.FieldByName("F_PER_ID").AsInteger());
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{4, 3, 6, 2}));
    dm.qryGetPerioder.Close();
    // This row gets id 8 and shares its end date with period 1. Below the cut at 2023-06-30 just
    // two end dates remain, with two periods each, and both pairs are returned whole.
    dm.dbEvEjendom.Execute("INSERT INTO TBL_PERIODE (F_PER_MED_ID, F_PER_PERIODE_SLUT) VALUES (3, '2021-12-31 00:00:00')");
    dm.qryGetPerioder.ParamByName("periodeSlut").SetAsDateTime(EncodeDate(2023, 6, 30));
    dm.qryGetPerioder.Open();
    ids.clear();
    for (dm.qryGetPerioder.First(); !dm.qryGetPerioder.Eof(); dm.qryGetPerioder.Next()) {
        ids.push_back(dm.qryGetPerioder.FieldByName("F_PER_ID").AsInteger());
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{6, 2, 8, 1})); // 2022 twice, then 2021 twice
}

TEST_F(DatabaseManagerTest, AGuardFileRestoresBothBackupsAndSaysWhichMember) {
    fs::create_directories(base / "Interval");
    // Both backups differ from the live files, so a restore can be told apart: the property backup
    // carries the text "fra backup", and the norm backup says version 12 where the norms in place
    // say 13.
    Exec(base / "Interval" / "Ev_EJD.BAK", std::string(kPropertySchema) + "INSERT INTO tbl_diverse (f_div_beskrivelse) VALUES ('fra backup');");
    Exec(base / "Interval" / "Ev_NORM.BAK", "CREATE TABLE tbl_norm_diverse (f_div_beskrivelse varchar(50), f_div_vaerdi varchar(50));"
                                          "INSERT INTO tbl_norm_diverse VALUES ('STRUKTURVERSION', '12');");
    WriteCrashGuard();
    TdmEvMain dm(settings);
    ASSERT_TRUE(dm.Ready()) << dm.CreateError();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Evledger blev ikke afsluttet korrekt sidste gang du arbejdede med ejendom nummer 4711.  "
                           "Derfor kan du have mistet de ejendoms- og/eller normdata, du redigerede i det sidste "
                           "skærmbillede, hvori du ændrede data.");
    EXPECT_EQ(dm.NormVersion, 12);
    // The store did not exist beforehand, so the text reached the working copy through the
    // restored store.
    EXPECT_EQ(Scalar(work, "SELECT f_div_beskrivelse FROM tbl_diverse"), "fra backup");

    // A guard naming a file outside the property folder restores nothing there.
    dm.Destroy();
    messages.clear();
    // The orderly exit removed the guard and its backups, so these lines begin a new guard and the
    // backup is made afresh. That backup is a sound database, which leaves the target's place
    // outside the property folder as the thing under test.
    TIniFile(guard).WriteString("Ejendom", "DatabaseNavn", (base / "andet.mdb").string());
    TIniFile(guard).WriteString("Ejendom", "IntervalNavn", (base / "Interval" / "Ev_EJD.BAK").string());
    Exec(base / "Interval" / "Ev_EJD.BAK", kPropertySchema);
    TdmEvMain next(settings);
    EXPECT_FALSE(fs::exists(base / "andet.mdb"));
    EXPECT_EQ(messages.size(), 1u);
}

// A start after a crash that says so and is then refused in order (its databases unusable) has
// dealt with the crash: the next start gives no notice. A start refused before it looked at the
// guard (another Evledger on the folders) leaves the notice to the next one.
TEST_F(DatabaseManagerTest, AnOrderlyRefusalAfterTheCrashNoticeEndsTheNotice) {
    const std::string notice = "Evledger blev ikke afsluttet korrekt";
    const auto notices = [&] {
        // Counts only boxes that begin with the notice, so that a refusal's own box does not
        // disturb the figures.
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(notice, 0) == 0; });
    };
    // Just the property backup is laid down, although the guard names a norm backup too. The last
    // start below still becomes ready, so a named backup that is absent does not stop it.
    const auto crash = [&] {
        fs::create_directories(base / "Interval");
        WriteCrashGuard();
        Exec(base / "Interval" / "Ev_EJD.BAK", kPropertySchema);
    };
    // A refused start ends as the program ends it: nothing of it goes back.
    const auto refused = [&](TdmEvMain& dm) {
        // The discard must come before Destroy, which acts on it. The destructor calls Destroy
        // again later, and that has no effect because it runs once.
        EXPECT_FALSE(dm.Ready());
        dm.DiscardWorkCopy();
        dm.Destroy();
    };

    crash();
    // The backup the crash left is damaged: it goes over the store, which cannot be opened then.
    std::ofstream(base / "Interval" / "Ev_EJD.BAK", std::ios::binary | std::ios::trunc) << "ikke en database";
    {
        TdmEvMain dm(settings);
        refused(dm);
    }
    EXPECT_EQ(notices(), 1) << "the crash is told once";
    EXPECT_FALSE(fs::exists(guard)) << "the refusal was orderly";
    // The damaged backup was copied over the store, so the store has to be rebuilt before a start
    // can succeed.
    fs::remove(store);
    Exec(store, kPropertySchema); // mended
    {
        TdmEvMain dm(settings);
        EXPECT_TRUE(dm.Ready()) << dm.CreateError();
    }
    EXPECT_EQ(notices(), 1) << "and not again";
    messages.clear();

    crash();
    {
        // Holding the work folder's lock plays the other program. The lock is declared before the
        // manager and so outlives it, and it is released at the end of the block, in time for the
        // next start.
        const std::unique_ptr<FolderLock> other =
            FolderLock::TryAcquire(work.parent_path(), ".evledger.lock");
        ASSERT_NE(other, nullptr);
        TdmEvMain dm(settings);
        refused(dm);
    }
    EXPECT_EQ(notices(), 0);
    EXPECT_TRUE(fs::exists(guard)) << "not looked at: left to the next start";
    {
        TdmEvMain dm(settings);
        EXPECT_TRUE(dm.Ready()) << dm.CreateError();
    }
    EXPECT_EQ(notices(), 1);
}

TEST_F(DatabaseManagerTest, IntervalBackupsReportOpenAndFailedTargets) {
    TdmEvMain dm(settings);
    ASSERT_TRUE(dm.Ready()) << dm.CreateError();
    // An open database is not copied and gives 1; 7 is neither kind and gives 0. Once closed, the
    // property database is copied and gives 0 as well, so 0 alone does not prove that a backup was
    // made.
    EXPECT_EQ(dm.MakeIntervalBackup(1), 1);
    EXPECT_EQ(dm.MakeIntervalBackup(7), 0);
    dm.dbEvEjendom.Close();
    EXPECT_EQ(dm.MakeIntervalBackup(1), 0);
    EXPECT_TRUE(fs::exists(base / "Interval" / "Ev_EJD.BAK"));
    dm.dbEvNormer.Close();
    // A folder with something in it under the backup's name cannot be replaced by a file, which
    // forces the failure.
    fs::create_directories(base / "Interval" / "Ev_NORM.BAK" / "optaget");
    EXPECT_EQ(dm.MakeIntervalBackup(0), 2);
}

// A database whose structure version cannot be read cannot be worked in: the start fails with one
// box naming it (an absent version row is version 0, which the upgrade raises).
TEST_F(DatabaseManagerTest, AnUnreadableVersionFailsTheStartWithOneBox) {
    struct Case {
        const char* name;
        const char* normSql;
        const char* propertyRows;
        const char* message;
    };
    // The first case leaves the norms alone and plants a version that is no number. The second
    // drops the norms' version table for good, as the loop does not rebuild that file, so it has
    // to stay last.
    const Case cases[] = {
        {"a property version that is no number", "SELECT 1",
         "INSERT INTO tbl_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES ('STRUKTURVERSION', 'ni');",
         "Alvorlig fejl: Kan ikke læse strukturversion af ejendomsdatabasen"},
        {"no version table in the norms", "DROP TABLE tbl_norm_diverse", "",
         "Alvorlig fejl: Kan ikke læse strukturversion af normdatabasen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The store of the round before must go, or the CREATE TABLE statements would fail on it.
        fs::remove(store);
        fs::create_directories(store.parent_path());
        Exec(store, std::string(kPropertySchema) + c.propertyRows);
        Exec(norm, c.normSql);
        TdmEvMain dm(settings);
        EXPECT_FALSE(dm.Ready());
        EXPECT_EQ(dm.CreateError(), c.message);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        // Makes the destructor leave the store as it was instead of copying an unusable session
        // back.
        dm.DiscardWorkCopy();
    }
}

TEST_F(DatabaseManagerTest, NormCountersFollowTheLargestIdsAndMissingCountersStayMissing) {
    // With ids 5, 1000050 and 100000007, the _v counter follows 1000050 to 1000051 and the _l
    // counter follows 100000007 to 100000008. Ids 5 and 7 lie below both ranges, so the counters
    // fall back to the starts 1000001 and 100000001.
    struct Case {
        const char* ids;
        const char* v;
        const char* l;
    } cases[] = {{"(5), (1000050), (100000007)", "1000051", "100000008"}, {"(5), (7)", "1000001", "100000001"}};
    for (const Case& c : cases) {
        // Clears what the previous round left but keeps the version row. One counter name is in
        // capitals, which shows that letter case does not matter.
        Exec(norm, std::string("DELETE FROM tbl_norm_afgroeder; DELETE FROM tbl_norm_diverse WHERE f_div_beskrivelse <> 'STRUKTURVERSION';"
                               "INSERT INTO tbl_norm_afgroeder (f_afg_id) VALUES ") + c.ids +
                       "; INSERT INTO tbl_norm_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES"
                       " ('tbl_norm_afgroeder_v', '1'), ('TBL_NORM_AFGROEDER_L', '1');");
        TdmEvMain dm(settings);
        dm.RecomputeNormCounters();
        dm.dbEvNormer.Close();
        EXPECT_EQ(Scalar(norm, "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_afgroeder_v'"), c.v);
        EXPECT_EQ(Scalar(norm, "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'TBL_NORM_AFGROEDER_L'"), c.l);
        // The version row and the two planted counters: none was added for another table.
        EXPECT_EQ(Scalar(norm, "SELECT count(*) FROM tbl_norm_diverse"), "3");
    }
}

TEST_F(DatabaseManagerTest, AFailedCopyBackKeepsTheWorkingCopyAndTheNextStartStoresIt) {
    {
        TdmEvMain dm(settings);
        ASSERT_TRUE(dm.Ready()) << dm.CreateError();
        dm.SetPropertyVersion(9);
        // Something holds the store's name: every copy back fails.
        fs::create_directories(store / "optaget");
        settings.copyBackTries = 3;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("kunne ikke gemmes"), std::string::npos) << messages[0];
    ASSERT_TRUE(fs::exists(work));
    // The guard is how the next start learns that unsaved work lies in the work folder.
    EXPECT_EQ(TIniFile(guard).ReadString("Ejendom", "Arbejdskopi", ""), work.string());

    // Still blocked: the next start stops and deletes nothing.
    messages.clear();
    {
        // Copying in here would overwrite the only copy of the work. The refused start must leave
        // the file alone, and so must its destructor, which has run before the checks below.
        TdmEvMain blocked(settings);
        EXPECT_FALSE(blocked.Ready());
        EXPECT_FALSE(blocked.dbEvEjendom.Connected());
    }
    EXPECT_TRUE(fs::exists(work));
    EXPECT_EQ(Scalar(work, "SELECT f_div_vaerdi FROM tbl_diverse"), "9");

    fs::remove_all(store);
    messages.clear();
    {
        TdmEvMain dm(settings);
        ASSERT_TRUE(dm.Ready()) << dm.CreateError();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("er nu gemt i ejendomsdatabasen"), std::string::npos) << messages[0];
        EXPECT_EQ(dm.PropertyVersion, 9);
        // The entry is gone once the work is stored, so a later start does not store it a second
        // time.
        EXPECT_EQ(TIniFile(guard).ReadString("Ejendom", "Arbejdskopi", ""), "");
    }
    EXPECT_EQ(Scalar(store, "SELECT f_div_vaerdi FROM tbl_diverse"), "9");
}

TEST_F(DatabaseManagerTest, ASecondCopyOnTheSameFoldersTouchesNothing) {
    TdmEvMain first(settings);
    ASSERT_TRUE(first.Ready());
    // Version 9 marks unsaved work: it exists only in the working copy.
    first.SetPropertyVersion(9);
    const auto guardText = [&] {
        std::ifstream in(guard, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = guardText();
    {
        TdmEvMain second(settings);
        EXPECT_FALSE(second.Ready());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Evledger kører allerede"), std::string::npos) << messages[0];
    }
    // Checked after the second manager's destructor, so its exit is covered too: guard and working
    // copy still belong to the first program.
    EXPECT_EQ(guardText(), before);
    EXPECT_FALSE(fs::exists(store));
    EXPECT_EQ(Scalar(work, "SELECT f_div_vaerdi FROM tbl_diverse"), "9");
}

// A restart: the new program waits for the last one's copy back, then copies in what it stored.
TEST_F(DatabaseManagerTest, ARestartWaitsForTheLastProgramsCopyBack) {
    auto first = std::make_unique<TdmEvMain>(settings);
    ASSERT_TRUE(first->Ready());
    first->SetPropertyVersion(9);
    // The first manager is destroyed on another thread while the constructor below is waiting for
    // its folders.
    std::thread ending([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    // Only the second manager gets this wait; the first took its settings by value earlier.
    settings.lockWait = std::chrono::seconds(20);
    TdmEvMain second(settings);
    ending.join();
    EXPECT_TRUE(second.Ready()) << second.CreateError();
    // Had the second one copied in before the first stored its work, it would have taken the
    // template and read version 0.
    EXPECT_EQ(second.PropertyVersion, 9);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DatabaseManagerTest, OneFolderForWorkAndIntervalIsLockedOnce) {
    // This is the very folder the working copy lies in. Taking a second lock on it would collide
    // with the program's own first one.
    settings.intervalDir = (base / "Arbejd" / "EvLedger").string();
    TdmEvMain dm(settings);
    EXPECT_TRUE(dm.Ready()) << dm.CreateError();
}

TEST_F(DatabaseManagerTest, AMissingNormDatabaseStopsBeforeTheWorkingCopy) {
    fs::remove(norm);
    fs::create_directories(store.parent_path());
    Exec(store, kPropertySchema);
    const auto stamp = fs::last_write_time(store);
    {
        TdmEvMain dm(settings);
        EXPECT_FALSE(dm.Ready());
        EXPECT_NE(dm.CreateError().find("Databasen findes ikke"), std::string::npos) << dm.CreateError();
        // Opening must not create an empty norm database in place of the missing one.
        EXPECT_FALSE(fs::exists(norm));
        EXPECT_FALSE(fs::exists(work));
        EXPECT_FALSE(fs::exists(guard));
    }
    // Compared after the destructor, as a start that made no working copy has nothing to write
    // back at exit.
    EXPECT_EQ(fs::last_write_time(store), stamp);
}

TEST_F(DatabaseManagerTest, FieldProgramNormsNeedTheRightAndOpenReadOnly) {
    fs::create_directories(base / "Normer" / "Zuzi");
    // Only the M file is made, so one of the two databases is enough for the call to succeed.
    Exec(base / "Normer" / "Zuzi" / "M_norm.MDB", "CREATE TABLE t (x)");
    TdmEvMain plain(settings);
    EXPECT_FALSE(plain.OpenFieldProgramNorms());
    // Gives up the folders; the second manager could not start while this one held them.
    plain.Destroy();
    settings.translationAdministrator = true;
    TdmEvMain admin(settings);
    EXPECT_TRUE(admin.OpenFieldProgramNorms());
    EXPECT_FALSE(admin.dbMarkLNormer.Connected());
    EXPECT_TRUE(admin.dbMarkMNormer.Connected());
    EXPECT_THROW(admin.dbMarkMNormer.Execute("INSERT INTO t VALUES (1)"), EDAOError);
    admin.CloseFieldProgramNorms();
    EXPECT_FALSE(admin.dbMarkMNormer.Connected());
}

} // namespace
} // namespace kv
