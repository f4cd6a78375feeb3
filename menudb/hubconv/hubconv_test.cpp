// Hubconv run as a process on menu databases that kvschema makes, brought back to versions 0 and 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "menudb/console/console_output.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/read_only_places.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The same text as HubconvUsage, but with plain line feeds and a final one, as the console prints
// it.
const char* const UsageLines = "hubconv [-aho] [-l <logfile>]\n"
                               " -a : Tilfoej til logfil (Kraever -l option)\n"
                               " -h : (Denne) hjaelp\n"
                               " -o : Skriv fejlmeddelelse til skaerm\n"
                               " -l : Skriv fejlmeddelelse til fil <logfile>\n";

// Binary mode keeps every byte, so equal strings mean equal files. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own installation in a temporary folder: registry, CONFIG.INI, work folder and
// a menudb file with one member. Hubconv runs as a child process against it, and the tests judge
// the exit code, the output and the files left behind.
class HubconvTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "base");
        fs::create_directories(work_);
        ::setenv("KORVANE_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        // Written by the test process itself, so the registry folder has to be set in its own
        // environment first. Environment hands the same folder to the child, which finds
        // CONFIG.INI through BaseDirectory.
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
        WriteConfig(true);
        // kvschema makes the newest structure. MakeVersion1 and MakeVersion0 take it back from
        // there.
        kvtest::ChildResult made =
            kvtest::RunChild(KVSCHEMA_PROGRAM, {"create", "menudb", database_.string()});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        Sql("insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN) values ('1001', 'Søren Åby')");
    }

    // Replaces the whole file. With false there is no connection string for menudb, so Hubconv
    // cannot connect although the database file is still there.
    void WriteConfig(bool withMenudb) {
        std::string text = "[ARBEJD]\r\narbejddir=" + work_.string() + "/\r\n";
        if (withMenudb)
            text += "[ODBCConnectStrings]\r\nmenudb=" + SQLiteConnectString(database_) + "\r\n";
        std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << text;
    }

    // The connection is local to the call, so the test does not hold the database open while the
    // child works on it.
    void Sql(const std::string& sql) {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        db.Exec(sql);
    }

    // Version 1: one version row 1 and the member table without its three newest columns.
    void MakeVersion1() {
        Sql("delete from MENUDB_VERSION; insert into MENUDB_VERSION values (1);"
            "alter table MENUDB_MEDLEM drop column MED_KREDS_NR;"
            "alter table MENUDB_MEDLEM drop column MED_PLAN_NR;"
            "alter table MENUDB_MEDLEM drop column MED_OKON_NR;");
    }
    // Without the version table ReadMenuVersion gives -1, which Upgrade treats like 0.
    void MakeVersion0() {
        MakeVersion1();
        Sql("drop table MENUDB_VERSION");
    }

    // The first column of each row. NULL comes back as the text "NULL", which keeps it apart from
    // an empty string.
    std::vector<std::string> Column(const std::string& sql) {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement stmt(db, sql);
        std::vector<std::string> values;
        while (stmt.Step())
            values.emplace_back(stmt.ColumnIsNull(0) ? "NULL" : std::string(stmt.ColumnText(0)));
        return values;
    }

    // Gives name and declared type in table order, for example "MED_PLAN_NR integer", so comparing
    // two lists also compares the order of the columns.
    std::vector<std::string> NewColumnTypes(const fs::path& file) {
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement stmt(db, "select name, type from pragma_table_info('MENUDB_MEDLEM') "
                                 "where name in ('MED_KREDS_NR', 'MED_PLAN_NR', 'MED_OKON_NR') order by cid");
        std::vector<std::string> types;
        while (stmt.Step())
            types.push_back(std::string(stmt.ColumnText(0)) + " " + std::string(stmt.ColumnText(1)));
        return types;
    }

    // Home, registry and configuration folders all lie under root_, so the child does not pick up
    // the settings of the user running the tests.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"HOME", (root_ / "home").string()},
                {"KORVANE_REGISTRY_DIR", (root_ / "registry").string()},
                {"XDG_CONFIG_HOME", (root_ / "home" / ".config").string()}};
    }
    kvtest::ChildResult Run(const std::vector<std::string>& arguments) {
        return kvtest::RunChild(HUBCONV_PROGRAM, arguments, Environment());
    }

    // A message as the console shows it, wrapped where the temporary folder's length puts its end.
    std::string WithPath(const std::string& label, const std::string& text) const {
        // The expected message starts with the label and the program's full path, then an empty
        // line and the text. canonical resolves links in the path.
        return ConsoleLayout(label + fs::canonical(HUBCONV_PROGRAM).string() + "\n\n" + text);
    }

    // The order of these members matters: root_ is built from temp_, and the other paths from
    // root_, in the order they are declared.
    kvtest::TempFolder temp_{"kv_hubconv_"};
    const fs::path root_ = temp_.Path();
    const fs::path work_ = root_ / "work";
    const fs::path database_ = root_ / "base" / "menudb.mdb";
    const fs::path backup_ = work_ / "menu" / "menubak.mdb";
};

TEST_F(HubconvTest, AVersion0DatabaseGetsTheTableTheColumnsAndVersion2) {
    MakeVersion0();
    // Read after the step back to version 0, since this is the state the backup must hold.
    const std::string before = ReadBytes(database_);
    kvtest::ChildResult run = Run({});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "");
    // A single row: the version table was created by the run, and no row for version 1 is written
    // on the way.
    EXPECT_EQ(Column("select VER_ADMVERSION from MENUDB_VERSION"), std::vector<std::string>{"2"});
    // In SQL, joining with NULL gives NULL, so this one string shows that all three columns were
    // filled: a space, the number and a space.
    EXPECT_EQ(Column("select MED_KREDS_NR || '|' || MED_PLAN_NR || '|' || MED_OKON_NR from MENUDB_MEDLEM"),
              std::vector<std::string>{" |-2147483647| "});
    EXPECT_EQ(Column("select MED_NAVN from MENUDB_MEDLEM"), std::vector<std::string>{"Søren Åby"});

    fs::path fresh = root_ / "fresh.mdb";
    ASSERT_EQ(kvtest::RunChild(KVSCHEMA_PROGRAM, {"create", "menudb", fresh.string()}).ExitCode, 0);
    // An upgraded database must end up with the same columns as a newly made one. The count below
    // keeps two empty lists from passing as equal.
    EXPECT_EQ(NewColumnTypes(database_), NewColumnTypes(fresh));
    EXPECT_EQ(NewColumnTypes(database_).size(), 3u);
    EXPECT_EQ(ReadBytes(backup_), before) << "the backup is the database as it was";
}

TEST_F(HubconvTest, AVersion1DatabaseGetsASecondRow) {
    MakeVersion1();
    kvtest::ChildResult run = Run({"-o"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The old row 1 stays and 2 is added beside it, unlike the upgrade from version 0, which ends
    // with 2 alone.
    EXPECT_EQ(Column("select VER_ADMVERSION from MENUDB_VERSION order by 1"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(NewColumnTypes(database_).size(), 3u);
}

// 3 stands for a database newer than this program, which must not be changed any more than one at
// version 2.
TEST_F(HubconvTest, Versions2And3AreLeftAloneWithoutBackup) {
    for (int version : {2, 3}) {
        Sql("delete from MENUDB_VERSION; insert into MENUDB_VERSION values (" + std::to_string(version) +
            ")");
        const std::string before = ReadBytes(database_);
        kvtest::ChildResult run = Run({});
        EXPECT_EQ(run.ExitCode, 0) << version;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadBytes(database_), before) << version;
        EXPECT_FALSE(fs::exists(backup_)) << version;
    }
}

TEST_F(HubconvTest, NoConnectionIsAnErrorAndChangesNothing) {
    MakeVersion0();
    // Taken out after MakeVersion0, so the database does need an upgrade and only the missing
    // connection stops it.
    WriteConfig(false);
    const std::string before = ReadBytes(database_);
    kvtest::ChildResult run = Run({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, WithPath("FEJL:     ", "Kunne ikke åbne ODBC-forbindelse til menudb."));
    EXPECT_EQ(ReadBytes(database_), before);
}

TEST_F(HubconvTest, ABackupThatCannotBeMadeChangesNothing) {
    MakeVersion0();
    // A directory with something in it stands where the backup file should go. RemoveOldBackup
    // cannot unlink it, so the run ends before the database is changed.
    fs::create_directories(backup_ / "inside");
    const std::string before = ReadBytes(database_);
    kvtest::ChildResult run = Run({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, WithPath("FEJL:     ", "bakfil (" + backup_.string() + ") kunne ikke laves."));
    EXPECT_EQ(ReadBytes(database_), before);
}

TEST_F(HubconvTest, AFailedColumnStepPutsTheBackupBackAndRecordsNoVersion) {
    // Version 1, but the first new column is there already.
    Sql("delete from MENUDB_VERSION; insert into MENUDB_VERSION values (1);"
        "alter table MENUDB_MEDLEM drop column MED_PLAN_NR;"
        "alter table MENUDB_MEDLEM drop column MED_OKON_NR;");
    const std::string before = ReadBytes(database_);
    kvtest::ChildResult run = Run({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "FEJL:     Kunne ikke udvide MENUDB_MEDLEM\n");
    // The whole file is compared, so a leftover column would show as well as a leftover version
    // row.
    EXPECT_EQ(ReadBytes(database_), before);
    EXPECT_EQ(Column("select VER_ADMVERSION from MENUDB_VERSION"), std::vector<std::string>{"1"});
}

// A database the run could not change is left as it is, and the run says only that: whether its
// mode says so (root could write it all the same), its file system is mounted read-only, or the
// file is immutable. The last two are tried only where the test may make them.
TEST_F(HubconvTest, AReadOnlyDatabaseIsLeftAsItIsAndTheRunSaysSo) {
    enum Kind { ModeBits, ReadOnlyMount, Immutable };
    for (const Kind kind : {ModeBits, ReadOnlyMount, Immutable}) {
        SCOPED_TRACE(kind == ModeBits        ? "mode 444"
                     : kind == ReadOnlyMount ? "a read-only mount"
                                             : "chattr +i");
        // Each case on a fresh installation.
        fs::remove_all(root_);
        // SetUp expects the root folder to exist, and TempFolder made it only once, so it is made
        // again before SetUp is called by hand.
        fs::create_directories(root_);
        SetUp();
        MakeVersion0();
        const std::string before = ReadBytes(database_);
        std::optional<kvtest::ChildResult> run;
        std::string refused;
        if (kind == ModeBits) {
            fs::permissions(database_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::replace);
            run = Run({});
        } else if (kind == ReadOnlyMount) {
            run =
                kvtest::RunChildOnReadOnlyMount(HUBCONV_PROGRAM, {}, Environment(), root_ / "base", refused);
        } else {
            // The object lives only in this branch, so it covers the run and is gone before the
            // file is compared and before the next case clears the folder.
            const kvtest::ImmutableFile immutable(database_);
            refused = immutable.Refused();
            if (immutable.Made())
                run = Run({});
        }
        // An empty run means the machine did not allow this kind of protection. The reason is
        // printed and the loop goes on, because skipping the whole test would drop the remaining
        // kinds.
        if (!run) {
            std::cout << "[  SKIPPED ] the test may not make it here: " << refused << "\n";
            continue;
        }
        EXPECT_EQ(run->ExitCode, 1);
        // The two escaped bytes are the UTF-8 form of æ, the encoding the console output uses.
        EXPECT_EQ(run->Out, WithPath("FEJL:     ", "Menudatabasen " + database_.string() +
                                                    " er skrivebeskyttet og er ikke \xc3\xa6ndret."));
        EXPECT_EQ(ReadBytes(database_), before);
        // The refusal comes before the backup step, so no copy may have been made.
        EXPECT_FALSE(fs::exists(backup_));
    }
}

TEST_F(HubconvTest, ParameterErrorsShowTheUsageAndExit2) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // A lone dash, an empty argument, an unknown letter and "-l" without its value all give the
    // same message. In the last case the first plain name is taken as the log file, so the second
    // is one too many.
    const Case cases[] = {
        {{"-"}, "Ulovlig parameter"},
        {{""}, "Ulovlig parameter"},
        {{"-x"}, "Ulovlig parameter"},
        {{"-l"}, "Ulovlig parameter"},
        {{"-l", "a.log", "-l", "b.log"}, "Filparameter angivet mere end en gang"},
        {{"a.log", "b.log"}, "For mange parametre"},
    };
    const std::string before = ReadBytes(database_);
    for (const Case& c : cases) {
        kvtest::ChildResult run = Run(c.arguments);
        EXPECT_EQ(run.ExitCode, 2) << c.message;
        EXPECT_EQ(run.Out, "Parameterfejl: " + c.message + "\n" + UsageLines);
    }
    // Asking for help prints the same usage, but without an error line and with exit code 0.
    kvtest::ChildResult help = Run({"-h"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out, UsageLines);
    EXPECT_EQ(ReadBytes(database_), before);
}

TEST_F(HubconvTest, TheLogIsEmptiedUnlessAppendedToAndWrittenInWindows1252) {
    // Without a connection string each run fails in the same way, which gives exactly one known
    // message to look for in the log.
    WriteConfig(false);
    const fs::path log = root_ / "hubconv.log";
    // \xe5 is å in Windows-1252. The literal is split after it because the b that follows is a
    // hexadecimal digit and would be read as part of the escape. The log uses CR LF, where the
    // console output has plain line feeds.
    const std::string line = "FEJL:     " + fs::canonical(HUBCONV_PROGRAM).string() +
                             "\r\n\r\nKunne ikke \xe5"
                             "bne ODBC-forbindelse til menudb.\r\n";
    // Old content that the first run, without -a, must remove. The second run appends, so the log
    // then holds the line twice. That run also has the path joined directly to "-l", the other
    // accepted form.
    std::ofstream(log, std::ios::binary) << "old\r\n";
    EXPECT_EQ(Run({"-l", log.string()}).ExitCode, 1);
    EXPECT_EQ(ReadBytes(log), line);
    EXPECT_EQ(Run({"-a", "-l" + log.string()}).ExitCode, 1);
    EXPECT_EQ(ReadBytes(log), line + line);
}

TEST_F(HubconvTest, ALogThatCannotBeWrittenWarnsOnceThenTheConsoleAlone) {
    WriteConfig(false);
    // The folder "missing" is not created, so the log file cannot be opened.
    const fs::path log = root_ / "missing" / "hubconv.log";
    kvtest::ChildResult run = Run({"-l", log.string()});
    EXPECT_EQ(run.ExitCode, 1);
    // The warning's line is longer than the console's 79 characters, so it wraps.
    const std::string warning = "Den specificerede logfil (" + log.string() + ") kunne ikke aabnes.";
    ASSERT_GT(warning.size(), 79u);
    // The warning comes first and once, and the real error still reaches the console. The exit
    // code 1 belongs to that error.
    EXPECT_EQ(run.Out, WithPath("ADVARSEL: ", warning) +
                           WithPath("FEJL:     ", "Kunne ikke åbne ODBC-forbindelse til menudb."));
    // Neither the folder nor the file may have been made in the attempt.
    EXPECT_FALSE(fs::exists(log));
}

} // namespace
} // namespace kv
