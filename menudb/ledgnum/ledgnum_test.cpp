// Ledgnum run as a process: a menu database kvschema makes, Hubcall.so in the menu module's EXE
// folder, and one SQLite economy database per member holding O_Medlem.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "menudb/console/console_output.h"
#include "platform/ipc/child_process.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/read_only_places.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads without translating line ends, so CRLF and CP1252 bytes can be compared as they are. A
// file that cannot be opened gives an empty string, so a test that cares whether it is there
// checks that separately.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A complete small installation in a temporary folder: configuration, registry, menu database,
// Hubcall link and economy databases. The program under test runs as a child process and is judged
// by its output, its exit code and the files it leaves.
class LedgnumTest : public ::testing::Test {
protected:
    // Also called directly by tests that empty root_ and want a fresh installation, so it must
    // build everything from the paths alone and rely on nothing from an earlier call.
    void SetUp() override {
        for (const char* folder : {"home", "base", "work", "econ", "menu/EXE"})
            fs::create_directories(root_ / folder);
        fs::create_symlink(HUBCALL_LIBRARY, root_ / "menu" / "EXE" / "Hubcall.so");
        ::setenv("KORVANE_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        // The base directory is found through the registry and holds CONFIG.INI, so this entry is
        // what ties the child process to this folder.
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
        WriteConfig("J");
        ASSERT_EQ(kvtest::RunChild(KVSCHEMA_PROGRAM, {"create", "menudb", database_.string()}).ExitCode, 0);
        // Five members that between them meet the different outcomes: 1001 is blank and 1002 has
        // "0", so both are updated; 1003 already has a 5; 1004 gets no economy database; 1005 gets
        // one without O_Medlem. They are inserted out of order so that the run's sorting shows in
        // the csv file.
        MenuSql(
            "insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_SE_NUMMER, MED_KREDS_NR, MED_PLAN_NR, "
            "MED_OKON_NR) "
            "values ('1003', 'SE3', '5', 1, ''), ('1001', 'SE1', '', NULL, ''), ('1005', '', '', NULL, ''),"
            "('1002', 'SE2', '0', NULL, ''), ('1004', '', '', NULL, '')");
        Economy("1001", "insert into O_Medlem values ('1001', '12', 7, 4711)");
        Economy("1002", "insert into O_Medlem values ('1002', '3', 8, 99)");
        Economy("1003", "insert into O_Medlem values ('1003', '6', 9, 100)");
        // The database opens but lacks O_Medlem, which is what makes the outcome an access error
        // and not "not created".
        SqliteDatabase(root_ / "econ" / "1005.db", SqliteOpenMode::Create, 1000)
            .Exec("create table Andet (x integer)");
    }

    // Writes the whole file anew. opretmedlem is the permission that the run asks for, and
    // NoCreat=1 is there so that a member without a file fails to connect instead of getting an
    // empty database.
    void WriteConfig(const std::string& opretmedlem) {
        std::string text =
            "[ARBEJD]\r\narbejddir=" + (root_ / "work").string() + "/\r\n[SETUP]\r\nflerbruger=J\r\n" +
            "sidstbruger=ABC\r\nopretmedlem=" + opretmedlem +
            "\r\n[MODULER]\r\nmenu=" + (root_ / "menu").string() +
            "/\r\n[ODBCConnectStrings]\r\nmenudb=" + SQLiteConnectString(database_) +
            "\r\nledgnum=DRIVER=SQLite3;Database=" + (root_ / "econ").string() + "/%s.db;NoCreat=1\r\n";
        // The temporary stream is closed at the end of the statement, so a child started
        // afterwards reads the full text.
        std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << text;
    }

    // Opens and closes its own connection for each call, so no handle of the test is left on the
    // database while a child works on it.
    void MenuSql(const std::string& sql) {
        SqliteDatabase(database_, SqliteOpenMode::ExistingOnly, 1000).Exec(sql);
    }

    // Meant once per member and installation, since it creates the table before it inserts.
    void Economy(const std::string& member, const std::string& insert) {
        SqliteDatabase db(root_ / "econ" / (member + ".db"), SqliteOpenMode::Create, 1000);
        db.Exec(
            "create table O_Medlem (Medlem char(10), Kilde char(10), Kontoplan integer, EjendomsNr integer)");
        db.Exec(insert);
    }

    // One text per member, sorted by number, so index 0 is 1001 and index 2 is 1003. In SQL a null
    // makes the whole concatenation null; the plan number starts as null for most members, hence
    // the coalesce.
    std::vector<std::string> Members() {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement stmt(db,
                             "select MED_MEDLEMNUMMER || '|' || MED_KREDS_NR || '|' || "
                             "coalesce(MED_PLAN_NR, 'NULL') || '|' || MED_OKON_NR || '|' || MED_SE_NUMMER "
                             "from MENUDB_MEDLEM order by 1");
        std::vector<std::string> rows;
        while (stmt.Step())
            rows.emplace_back(stmt.ColumnText(0));
        return rows;
    }

    // Counts the lock rows; 0 means that no run holds the menu.
    std::int64_t MenuLocks() {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement locks(db, "select count(*) from MENUDB_ADGANG");
        return locks.Step() ? locks.ColumnInt64(0) : -1;
    }

    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"HOME", (root_ / "home").string()}, {"KORVANE_REGISTRY_DIR", (root_ / "registry").string()}};
    }
    kvtest::ChildResult Run(const std::vector<std::string>& arguments) {
        return kvtest::RunChild(LEDGNUM_PROGRAM, arguments, Environment());
    }

    // The text after the first blank line as one line: the console wraps a message where the
    // folder's length puts its end.
    static std::string Unwrapped(std::string out) {
        const size_t text = out.find("\n\n");
        // Replacing starts after the blank line and stops before the final line end: "a\n\nb\nc\n"
        // becomes "a\n\nb c\n". The size check keeps the start before the end when nothing follows
        // the blank line.
        if (text != std::string::npos && out.size() > text + 3)
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(text + 2), out.end() - 1, '\n', ' ');
        return out;
    }

    // An error as the console shows it, the program's path on its first lines.
    std::string WithPath(const std::string& text) const {
        // Uses the program's canonical path and the console's own layout function, so the expected
        // text is wrapped at the same places as the real one.
        return ConsoleLayout("FEJL:     " + fs::canonical(LEDGNUM_PROGRAM).string() + "\n\n" + text);
    }

    // Members are initialised in the order of declaration, so temp_ has to come before root_, and
    // root_ before the paths made from it.
    kvtest::TempFolder temp_{"kv_ledgnum_"};
    const fs::path root_ = temp_.Path();
    const fs::path database_ = root_ / "base" / "menudb.mdb";
    const fs::path backup_ = root_ / "work" / "menu" / "menubak.mdb";
    const fs::path csv_ = root_ / "okon.csv";
};

TEST_F(LedgnumTest, EveryMemberGetsItsOutcomeInTheCsvFile) {
    // Without -o only the error line reaches the output, while the csv file still receives each
    // outcome.
    kvtest::ChildResult run = Run({"-c", csv_.string()});
    EXPECT_EQ(run.ExitCode, 1) << "an access error is an error line";
    EXPECT_EQ(run.Out, "FEJL:     [1005] Fejl ved tilgang af \xc3\xb8konomi.\n");
    // The csv file is in CP1252, where Ø is the single byte D8; the console text is UTF-8 and has
    // C3 98. The lines come in numeric order although the members were inserted otherwise.
    EXPECT_EQ(ReadBytes(csv_), "1001;12;7;4711;[1001] Kredsnummer og \xd8konomi nummer ajourf\xf8rt.\r\n"
                               "1002;3;8;99;[1002] Kredsnummer og \xd8konomi nummer ajourf\xf8rt.\r\n"
                               "1003;6;9;100;[1003] Kredsnummer/\xd8konomi nummer findes allerede.\r\n"
                               ";;;;[1004] Kredsnummer/\xd8konomi nummer er ikke oprettet i \xf8konomi.\r\n"
                               ";;;;[1005] Fejl ved tilgang af \xf8konomi.\r\n");
    // 1003 keeps its 5 and 1 although its csv line shows 6, 9 and 100: the line gives what the
    // economy database holds, not what was stored.
    EXPECT_EQ(Members(), (std::vector<std::string>{"1001|12|7|4711|SE1", "1002|3|8|99|SE2", "1003|5|1||SE3",
                                                   "1004||NULL||", "1005||NULL||"}));
    // A run that updated someone leaves its backup behind.
    EXPECT_TRUE(fs::exists(backup_));

    // -f lifts the rule that existing numbers stay, so 1003 now takes 6, 9 and 100 from its
    // economy database.
    kvtest::ChildResult forced = Run({"-f", "-o", "-c", csv_.string()});
    EXPECT_NE(forced.Out.find("INFO:     [1003] Kredsnummer og \xc3\x98konomi nummer ajourf\xc3\xb8rt.\n"),
              std::string::npos)
        << forced.Out;
    EXPECT_EQ(Members()[2], "1003|6|9|100|SE3");
}

TEST_F(LedgnumTest, ARunThatUpdatesNobodyLeavesTheDatabaseAsItWasAndNoBackup) {
    // With a district number in every row no member counts as blank, so without -f there is
    // nothing to update.
    MenuSql("update MENUDB_MEDLEM set MED_KREDS_NR = '9'");
    // Without the file 1005 can no longer be opened. It turns from an access error into "not
    // created", which is only information, and the exit code becomes 0.
    fs::remove(root_ / "econ" / "1005.db");
    const std::string before = ReadBytes(database_);
    kvtest::ChildResult run = Run({"-c", csv_.string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The lock was set and removed during the run, which may leave different bytes in the file.
    // Equality here shows that the backup was put back, and the missing backup file that it was
    // moved and not copied.
    EXPECT_EQ(ReadBytes(database_), before);
    EXPECT_FALSE(fs::exists(backup_));
}

TEST_F(LedgnumTest, RunsThatStopBeforeTheTransfer) {
    // One reason to stop: how to arrange it, the exact output it gives, and whether a backup
    // exists afterwards.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string out;
        bool backup;
    };
    // The backup column follows the order of the checks in RunLedgnum. Permission, configuration
    // and a read-only file are checked before the copy is made; the version and the library show
    // themselves only at the first Hubcall call, after it.
    const Case cases[] = {
        {"no permission", [this] { WriteConfig("n"); },
         WithPath("Funktionen kan ikke udf\xc3\xb8res fra denne arbejdsplads. Skal udf\xc3\xb8res fra en "
                  "arbejdsplads med adgang til opret medlem."),
         false},
        {"version 1",
         [this] { MenuSql("delete from MENUDB_VERSION; insert into MENUDB_VERSION values (1)"); },
         WithPath("menudatabase versionen (1) er \xc3\xa6ldre end version 2. K\xc3\xb8r Hubconv."), true},
        {"no menudb key",
         [this] {
             std::string config = ReadBytes(root_ / "base" / "CONFIG.INI");
             const size_t key = config.find("menudb=");
             // Removes the whole line; the + 2 takes its CRLF along.
             config.erase(key, config.find("\r\n", key) + 2 - key);
             std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << config;
         },
         WithPath("Konfigurationsfilen mangler oplysninger om menudatabasen (menudb)."), false},
        {"an empty menudb key",
         [this] {
             std::string config = ReadBytes(root_ / "base" / "CONFIG.INI");
             const size_t key = config.find("menudb=") + std::string("menudb=").size();
             // Removes only the value, so "menudb=" stays behind with nothing after it.
             config.erase(key, config.find("\r\n", key) - key);
             std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << config;
         },
         WithPath("Konfigurationsfilen mangler oplysninger om menudatabasen (menudb)."), false},
        {"no library", [this] { fs::remove(root_ / "menu" / "EXE" / "Hubcall.so"); },
         WithPath("Kan ikke kalde funktion MenudbVersion i link-library HUBCALL.DLL"), true},
        // The mode bits only: root could write it all the same.
        {"a read-only menu database",
         [this] {
             fs::permissions(database_,
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                             fs::perm_options::replace);
         },
         WithPath("Menudatabasen " + database_.string() + " er skrivebeskyttet og er ikke \xc3\xa6ndret."),
         false},
    };
    for (const Case& c : cases) {
        // Each case on a fresh installation.
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetUp();
        c.arrange();
        // Read after the arrangement, since that may itself change the database, as the version
        // case does.
        const std::string before = ReadBytes(database_);
        kvtest::ChildResult run = Run({"-c", csv_.string()});
        EXPECT_EQ(run.ExitCode, 1) << c.what;
        EXPECT_EQ(run.Out, c.out) << c.what;
        EXPECT_EQ(fs::exists(backup_), c.backup) << c.what;
        EXPECT_EQ(ReadBytes(database_), before) << c.what;
        // The csv file is opened only when the transfer starts, so none of these runs may leave
        // one.
        EXPECT_FALSE(fs::exists(csv_)) << c.what;
    }
}

// On a read-only mount or as an immutable file the menu database is left as it is, as one whose
// mode says read-only: the run tries what it would do before it changes anything. Each is tried
// only where the test may make it.
TEST_F(LedgnumTest, AMenuDatabaseTheSystemKeepsFromWritingIsLeftAsItIs) {
    // Counts the variants that could really be tried; the test is marked as skipped only when
    // there was none.
    int ran = 0;
    for (const bool mount : {true, false}) {
        SCOPED_TRACE(mount ? "a read-only mount" : "chattr +i");
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetUp();
        const std::string before = ReadBytes(database_);
        // Stays empty when the system does not let the test set up the obstacle, and refused then
        // holds the reason.
        std::optional<kvtest::ChildResult> run;
        std::string refused;
        if (mount) {
            // Only the base folder with the database is made read-only. The work folder can still
            // take a backup, so the refusal has to come from the check of the database itself.
            run = kvtest::RunChildOnReadOnlyMount(LEDGNUM_PROGRAM, {"-c", csv_.string()}, Environment(),
                                                  root_ / "base", refused);
        } else {
            // Limited to this block, because an immutable file cannot be deleted and the folder is
            // emptied again for the next round and at the end of the test.
            const kvtest::ImmutableFile immutable(database_);
            refused = immutable.Refused();
            if (immutable.Made())
                run = Run({"-c", csv_.string()});
        }
        if (!run) {
            std::cout << "[  SKIPPED ] the test may not make it here: " << refused << "\n";
            continue;
        }
        ++ran;
        EXPECT_EQ(run->ExitCode, 1);
        EXPECT_EQ(run->Out, WithPath("Menudatabasen " + database_.string() +
                                     " er skrivebeskyttet og er ikke \xc3\xa6ndret."));
        EXPECT_EQ(ReadBytes(database_), before);
        EXPECT_FALSE(fs::exists(backup_));
        EXPECT_FALSE(fs::exists(csv_));
    }
    if (ran == 0)
        GTEST_SKIP() << "neither a read-only mount nor an immutable file may be made here";
}

// Output into a pipe nobody reads any more: the run still ends by itself and gives back the
// menu's access lock, so the next run is not refused.
TEST_F(LedgnumTest, AClosedPipeEndsTheRunWithAnErrorAndItsLockGivenBack) {
    // The read end is closed before the child starts, so its first write to standard output
    // already meets a broken pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    // An ignored signal stays ignored in a started program. Resetting SIGPIPE to its default makes
    // sure the child has to cope with it itself, even if the test runner ignores it.
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal); // as a shell starts it
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string home = "HOME=" + (root_ / "home").string();
    const std::string registry = "KORVANE_REGISTRY_DIR=" + (root_ / "registry").string();
    std::string program = LEDGNUM_PROGRAM;
    const std::string csv = csv_.string();
    // -o makes the run write INFO lines, so there is output to fail on. posix_spawn wants pointers
    // to non-const characters, hence the casts; the strings must live until it has returned.
    char* argv[] = {program.data(), const_cast<char*>("-f"), const_cast<char*>("-o"), const_cast<char*>("-c"),
                    const_cast<char*>(csv.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(home.c_str()), const_cast<char*>(registry.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Death by SIGPIPE would show here as an end by signal; the run has to reach its own exit
    // instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    {
        // The block closes the connection before the next run starts.
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement locks(db, "select count(*) from MENUDB_ADGANG");
        ASSERT_TRUE(locks.Step());
        EXPECT_EQ(locks.ColumnText(0), "0");
    }
    EXPECT_EQ(Members()[0], "1001|12|7|4711|SE1"); // the run did its work
    // Exit code 1 comes from member 1005 alone. The exact output shows that the run was neither
    // refused because of a lock nor found anything to put right.
    kvtest::ChildResult next = Run({"-c", csv_.string()});
    EXPECT_EQ(next.ExitCode, 1) << next.Out;
    EXPECT_EQ(next.Out, "FEJL:     [1005] Fejl ved tilgang af \xc3\xb8konomi.\n");
}

// Ctrl-C, a logout or a closed terminal midway through the members: the run puts the menu
// database back as it found it, gives back the menu's lock and says so, and the next run works.
TEST_F(LedgnumTest, AnInterruptedRunUndoesItsWorkAndGivesBackItsLock) {
    // As a terminal starts the program, whatever the test's own runner ignores.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Each signal on a fresh installation.
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetUp();
        // Both the bytes and the member rows are kept: the rows tell when the run is midway, the
        // bytes whether it was undone completely.
        const std::string before = ReadBytes(database_);
        const std::vector<std::string> membersBefore = Members();
        const fs::path log = root_ / "ledgnum.log";
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("KORVANE_LEDGNUM_PAUSE_MS", "30000", 1);
        // The child inherits the environment, so the pause is set just before the start and
        // removed just after, lest later runs pause too. 30 seconds after the first member leave
        // ample time to send the signal.
        ipc::ChildProcess run(LEDGNUM_PROGRAM, {"-l", log.string(), "-c", csv_.string()});
        ::unsetenv("KORVANE_LEDGNUM_PAUSE_MS");
        // Midway: the first member is updated, under the menu's lock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits for a state and not for a fixed time: the first member changed and the lock in
        // place. The checks inside end the test early if the run stops or hangs.
        while (Members()[0] == membersBefore[0] || MenuLocks() == 0) {
            ASSERT_TRUE(run.Running()) << strsignal(signal) << ": the run ended before its first member";
            ASSERT_LT(std::chrono::steady_clock::now(), until) << strsignal(signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run.Kill(signal);
        // The wait is no longer than the pause itself, so it relies on the signal cutting the
        // pause short.
        const auto& status = run.WaitForExit(30000);
        ASSERT_TRUE(status.has_value()) << strsignal(signal) << ": the run did not end";
        // The program has to catch the signal, clean up and exit with code 1, not die from it.
        EXPECT_TRUE(status->exited) << strsignal(signal) << ": " << status->Describe();
        EXPECT_EQ(status->code, 1) << strsignal(signal);
        // The log has CRLF line ends and CP1252 text, hence the single byte F8 for ø. sigabbrev_np
        // answers "INT" for SIGINT, so the SIG is put in front.
        EXPECT_NE(ReadBytes(log).find("FEJL:     " + fs::canonical(LEDGNUM_PROGRAM).string() +
                                      "\r\n\r\nK\xf8rslen blev afbrudt (SIG" + sigabbrev_np(signal) + ")."),
                  std::string::npos)
            << strsignal(signal) << ": " << ReadBytes(log);
        EXPECT_EQ(MenuLocks(), 0) << strsignal(signal);
        EXPECT_EQ(ReadBytes(database_), before) << strsignal(signal) << ": the database as it was";
        // The backup was moved back over the database, so no copy is left.
        EXPECT_FALSE(fs::exists(backup_)) << strsignal(signal);

        // Exactly one line: an interrupted run that cleaned up after itself leaves nothing for the
        // next to report or repair.
        kvtest::ChildResult next = Run({"-c", csv_.string()});
        EXPECT_EQ(next.Out, "FEJL:     [1005] Fejl ved tilgang af \xc3\xb8konomi.\n") << strsignal(signal);
        EXPECT_EQ(Members()[0], "1001|12|7|4711|SE1") << strsignal(signal);
    }
}

// A run killed (SIGKILL, a power cut) leaves its lock, members it changed and its backup: the next
// run puts the backup back, removes the lock, says so in a FEJL line and does its work, so that
// the members come out as one whole run makes them, wherever the kill came.
TEST_F(LedgnumTest, ARunKilledAnywhereIsPutRightByTheNext) {
    // What one undisturbed run makes of SetUp's members; each repaired run must end in the same
    // state.
    const std::vector<std::string> done = {"1001|12|7|4711|SE1", "1002|3|8|99|SE2", "1003|5|1||SE3",
                                           "1004||NULL||", "1005||NULL||"};
    // Starts a run with the given pause, waits for the moment and kills it with SIGKILL, which
    // gives the program no chance to clean up. Answers the process number, which the next run
    // names in its message, or 0 when the run had ended before the moment came.
    const auto killedAfter = [&](const std::function<bool(ipc::ChildProcess&)>& moment, int pauseMs) {
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("KORVANE_LEDGNUM_PAUSE_MS", std::to_string(pauseMs).c_str(), 1);
        ipc::ChildProcess run(LEDGNUM_PROGRAM, {"-c", csv_.string()});
        ::unsetenv("KORVANE_LEDGNUM_PAUSE_MS");
        const bool killed = moment(run);
        run.Kill(SIGKILL);
        EXPECT_TRUE(run.WaitForExit(30000).has_value());
        return killed ? run.Pid() : 0;
    };

    // Midway, under its lock, one member changed; its backup there, or lost since.
    const std::vector<std::string> before = Members();
    for (const bool backupLost : {false, true}) {
        SCOPED_TRACE(backupLost ? "its backup lost" : "its backup there");
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetUp();
        const int pid = killedAfter(
            [&](ipc::ChildProcess& run) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // Besides the wanted state the loop also ends when the run stops or the time is
                // up; the answer then tells whether there was still a run to kill.
                while ((Members()[0] == before[0] || MenuLocks() == 0) && run.Running() &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return run.Running();
            },
            30000);
        ASSERT_NE(pid, 0) << "the run ended before its first member";
        // Makes sure the kill came while the lock was held; otherwise the test would prove nothing
        // about removing it.
        ASSERT_EQ(MenuLocks(), 1) << "the killed run's lock stands";
        if (backupLost)
            fs::remove(backup_);
        kvtest::ChildResult next = Run({"-c", csv_.string()});
        EXPECT_EQ(next.ExitCode, 1);
        // With the backup the message tells of the restore. Without it, 1001 keeps the numbers it
        // got, and the new run finds them present and does the remaining members, so both ways end
        // in the same rows.
        const std::string said =
            backupLost
                ? "Den forrige kørsel (proces " + std::to_string(pid) +
                      ") blev afbrudt, mens den ændrede menudatabasen, og dens bakfil " + backup_.string() +
                      " findes ikke: de medlemmer, den nåede, beholder deres numre."
                : "Den forrige kørsel (proces " + std::to_string(pid) +
                      ") blev afbrudt, mens den ændrede menudatabasen: menudatabasen er lagt tilbage fra "
                      "bakfilen " +
                      backup_.string() + ", som den var før kørslen, og dens lås er fjernet.";
        // The message holds a path of varying length, so the console's line breaks are taken out
        // before the search.
        EXPECT_NE(Unwrapped(next.Out).find(said), std::string::npos) << next.Out;
        EXPECT_TRUE(next.Out.ends_with("FEJL:     [1005] Fejl ved tilgang af \xc3\xb8konomi.\n")) << next.Out;
        EXPECT_EQ(Members(), done);
        EXPECT_EQ(MenuLocks(), 0);
    }

    // At moments of chance, each on a fresh installation.
    std::mt19937 chance(std::random_device{}());
    for (int round = 0; round < 8; ++round) {
        // The pauses alone last 5 times 40 ms, or 200 ms, and starting takes time as well. Delays
        // from 0 to 350 ms can therefore fall before, during or after the transfer. The seed
        // differs from run to run, so the trace records the delay.
        const int delayMs = std::uniform_int_distribution<int>(0, 350)(chance);
        SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
        fs::remove_all(root_);
        fs::create_directories(root_);
        SetUp();
        killedAfter(
            [&](ipc::ChildProcess&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                return true;
            },
            40);
        // A lock, or members changed short of a whole run's, is what a killed run left.
        const bool left = MenuLocks() != 0 || (Members() != before && Members() != done);
        kvtest::ChildResult again = Run({"-c", csv_.string()});
        EXPECT_EQ(again.ExitCode, 1) << again.Out;
        if (left) {
            EXPECT_NE(again.Out.find("Den forrige kørsel (proces "), std::string::npos) << again.Out;
        }
        EXPECT_TRUE(again.Out.ends_with("FEJL:     [1005] Fejl ved tilgang af \xc3\xb8konomi.\n"))
            << again.Out;
        // The final state does not depend on when the kill came: restored and done again, or
        // already complete, the rows are the same.
        EXPECT_EQ(Members(), done) << again.Out;
        EXPECT_EQ(MenuLocks(), 0) << again.Out;
    }
}

// Two runs at once would share one backup: the second is refused while the first works.
TEST_F(LedgnumTest, ASecondRunBesideOneAtWorkIsRefusedAndChangesNothing) {
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("KORVANE_LEDGNUM_PAUSE_MS", "30000", 1);
    ipc::ChildProcess first(LEDGNUM_PROGRAM, {"-c", csv_.string()});
    ::unsetenv("KORVANE_LEDGNUM_PAUSE_MS");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The lock is set after the backup is made, so once it is seen the first run's backup is
    // complete and can be read below.
    while (MenuLocks() == 0 && first.Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(first.Running());
    const std::string backup = ReadBytes(backup_);
    // A csv file of its own keeps the second run away from the first one's, so the comparison
    // concerns the backup only.
    kvtest::ChildResult second = Run({"-c", (root_ / "second.csv").string()});
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_EQ(second.Out,
              WithPath("En anden kørsel arbejder på menudatabasen med bakfilen " + backup_.string() + "."));
    // A second run that went further would have replaced this file with a copy of the half-changed
    // database.
    EXPECT_EQ(ReadBytes(backup_), backup) << "the first run's backup stays";
    // Ends the first run's long pause; its cleanup then has to give back the lock although another
    // run knocked in between.
    first.Kill(SIGTERM);
    ASSERT_TRUE(first.WaitForExit(30000).has_value());
    EXPECT_EQ(MenuLocks(), 0);
}

// These runs end while the arguments are read, so neither the databases nor a lock come into play.
TEST_F(LedgnumTest, VersionAndParameterErrors) {
    kvtest::ChildResult version = Run({"-v"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, std::string("Korvane ") + KV_PROJECT_VERSION + " / 4.29 Ledgnum Program\n");
    // Plain arguments fill the log and csv slots in turn, so the third has no place to go. Exit
    // code 2 sets a parameter error apart from a run with errors, which ends with 1.
    kvtest::ChildResult three = Run({"a.log", "b.csv", "c"});
    EXPECT_EQ(three.ExitCode, 2);
    EXPECT_EQ(three.Out.substr(0, three.Out.find('\n')), "Parameterfejl: For mange parametre");
    kvtest::ChildResult help = Run({"-h"});
    EXPECT_EQ(help.ExitCode, 0);
    // Only the first line is compared. The usage text has CRLF line ends, while the console's
    // output is split at a bare line feed.
    EXPECT_EQ(help.Out.substr(0, help.Out.find('\n')), "ledgnum [-afhov] [-l <logfile>] [-c <csvfile>]");
}

} // namespace
} // namespace kv
