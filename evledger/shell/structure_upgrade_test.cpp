/*
 * Checks the step list, the script runner and the whole upgrade run, the last two against a real
 * SQLite file in a temporary folder. The list tests mostly read the built-in resources, while the
 * run tests pass RunUpgradeSteps a map of small made-up ones, so that a failure can be placed at a
 * chosen step. Callbacks and a progress recorder in the fixture collect what the run did, and the
 * tests hold that against the table's columns and the bytes of the log. For a failed run the
 * column count tells whether the steps before the failure were undone too.
 */
#include "evledger/shell/structure_upgrade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "evledger/shell/upgrade_log.h"
#include "evledger/shell/upgrade_resources.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Puts the calls for both bars into one list, so that a test can compare their order across the
// bars and not just their number.
struct RecordedProgress : TUpgradeProgress {
    std::vector<std::string> calls;
    void StartSteps(int maximum) override { calls.push_back("steps " + std::to_string(maximum)); }
    void StepDone() override { calls.push_back("step"); }
    void StartScript(int maximum) override { calls.push_back("script " + std::to_string(maximum)); }
    void LineDone() override { calls.push_back("line"); }
    void ProcessMessages() override { calls.push_back("messages"); }
};

// Gives the bytes unconverted, because the tests check the log's line ends and its Windows-1252
// letters.
std::string ReadFile(const fs::path& f) {
    std::string bytes;
    ReadWholeFile(f, bytes);
    return bytes;
}

// Passes no loader, so the steps come from the built-in resources.
std::vector<std::string> Steps(TUpgradeKind kind, int version) {
    return StepsFrom(kind, version);
}

TEST(UpgradeStepListTest, EachVersionStartsAtItsStepAndRunsToTheEnd) {
    const std::vector<std::string> all = Steps(TUpgradeKind::Property, 0);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all[0], "ResEjd1");
    EXPECT_EQ(all[1], "KodeEjd1");
    // The code step takes a place in the list too, so ResEjd13 stands at index 13 and not 12.
    EXPECT_EQ(all[13], "ResEjd13");
    // Of 14 entries, version 7 runs the last two and version 8 the last one, so their start
    // indexes are 12 and 13.
    EXPECT_THAT(Steps(TUpgradeKind::Property, 7), ElementsAre("ResEjd12", "ResEjd13"));
    EXPECT_THAT(Steps(TUpgradeKind::Property, 8), ElementsAre("ResEjd13"));
    EXPECT_EQ(Steps(TUpgradeKind::Property, 1).front(), "ResEjd4");
    EXPECT_EQ(Steps(TUpgradeKind::Property, 6).front(), "ResEjd10");

    EXPECT_EQ(Steps(TUpgradeKind::Norm, 0).size(), 28u);
    // Two versions may share a start index: both 6 and 7 begin at ResNorm21.
    EXPECT_EQ(Steps(TUpgradeKind::Norm, 6), Steps(TUpgradeKind::Norm, 7));
    EXPECT_EQ(Steps(TUpgradeKind::Norm, 6).front(), "ResNorm21");
    EXPECT_EQ(Steps(TUpgradeKind::Norm, 2).front(), "ResNorm13");
    EXPECT_EQ(Steps(TUpgradeKind::Norm, 8).front(), "ResNorm23");
    EXPECT_THAT(Steps(TUpgradeKind::Norm, 12), ElementsAre("ResNorm28"));
}

TEST(UpgradeStepListTest, AVersionWithoutAnEntryIsAConversionError) {
    // A version with no entry must raise and not give an empty list, which would look like a
    // database with nothing left to run.
    EXPECT_THROW(Steps(TUpgradeKind::Property, 9), EConvertError);
    EXPECT_THROW(Steps(TUpgradeKind::Property, 10), EConvertError);
    EXPECT_THROW(Steps(TUpgradeKind::Norm, 13), EConvertError);
    // The value 9 stands in a comment line and must not count. The last line matches although its
    // case differs and it has blanks around the name and the number, which gives 7.
    EXPECT_EQ(StartIndex({"; Version3=9", "[Versioner]", " version3 = 7 "}, 3), 7);
}

TEST(UpgradeStepListTest, EveryListedScriptIsBuiltIn) {
    for (TUpgradeKind kind : {TUpgradeKind::Property, TUpgradeKind::Norm}) {
        for (const std::string& step : Steps(kind, 0)) {
            // Code steps such as KodeEjd1 have no script to load, and their names do not hold
            // "Res".
            if (step.find("Res") != std::string::npos) {
                EXPECT_TRUE(LoadUpgradeResource(step).has_value()) << step;
                // The lookup has to find a script by its upper-case name as well.
                EXPECT_TRUE(LoadUpgradeResource(AnsiUpperCase(step)).has_value()) << step;
            }
        }
    }
}

TEST(UpgradeStepListTest, CodeStepNumbersComeFromTheirPlaceInTheName) {
    EXPECT_EQ(CodeStepNumber("KodeEjd1"), 1);
    EXPECT_EQ(CodeStepNumber("KodeEjd12"), 12);
    EXPECT_EQ(CodeStepNumber("KodeNorm3"), 3);
    // "KodeEjd" has seven characters, so nothing stands at the eighth, where a property step's
    // number begins, and the result is 0.
    EXPECT_EQ(CodeStepNumber("KodeEjd"), 0);
}

class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This connection is a temporary that is gone at the end of the statement, before db opens
        // the same file.
        SqliteDatabase(file, SqliteOpenMode::Create, 1000)
            .Exec("CREATE TABLE tbl_diverse (f_div_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " f_div_beskrivelse varchar(50), f_div_vaerdi varchar(50));"
                  "CREATE TABLE t (a INTEGER);");
        db.DatabaseName = file;
        db.Open();
    }
    // Reads through db's own connection. A query without rows gives "<ingen>", so a missing row
    // shows up as a readable mismatch.
    std::string Scalar(const std::string& sql) {
        SqliteStatement st(db.Connection(), sql);
        return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
    }
    // Builds a run that knows only the given resources. Its callbacks write into the fixture's
    // members through this, so the run must not outlive the test.
    TUpgradeRun Run(std::map<std::string, std::vector<std::string>> resources) {
        TUpgradeRun run;
        run.kind = TUpgradeKind::Property;
        run.logFile = log;
        run.progress = &progress;
        run.writeVersion = [this](int v) { written.push_back(v); };
        run.runCodeStep = [this](const std::string& step) { codeSteps.push_back(step); };
        run.loadResource =
            [r = std::move(resources)](std::string_view name) -> std::optional<std::vector<std::string>> {
            const auto it = r.find(std::string(name));
            if (it == r.end()) {
                return std::nullopt;
            }
            return it->second;
        };
        return run;
    }

    // Declared first because file and log are built from it. Members are destroyed in reverse
    // order, so db is gone before the folder is.
    kvtest::TempFolder folder{"kv_upgrade_"};
    fs::path file = folder / "Ev.MDB";
    // The subfolders do not exist at the start, so a test that does not create them also checks
    // that the log makes its own path.
    fs::path log = folder / "Ejendom" / "4711" / "EvLedger" / "konvertering.ev";
    TDAODatabase db{"dbEvEjendom"};
    RecordedProgress progress;
    std::vector<int> written;
    std::vector<std::string> codeSteps;
};

TEST_F(ScriptRunTest, AFailingStatementIsLoggedAndTheNextOneRuns) {
    // Seven lines make four statements: the blank line belongs to the second ALTER, which fails
    // because b is already there, and the last line has no ";" and never runs. Progress counts
    // lines, not statements, hence 7 below.
    const std::vector<std::string> script = {
        "ALTER TABLE t ADD COLUMN b REAL;",
        "",
        "ALTER TABLE t",
        "  ADD COLUMN b REAL;",
        "INSERT INTO t (a, b) VALUES (1, 2.5);",
        "INSERT INTO tbl_diverse (f_div_beskrivelse) VALUES ('Gødning ''æøå''');",
        "CREATE TABLE aldrig (x INTEGER)",
    };
    TUpgradeLog l(log);
    const TUpgradeResult r = RunScript(db, script, &progress, l);
    EXPECT_EQ(r.statements, 4);
    EXPECT_EQ(r.failures, 1);
    // The row needs the column from the first statement, so this shows both that the failure left
    // earlier work in place and that the script went on after it.
    EXPECT_EQ(Scalar("SELECT b FROM t WHERE a = 1"), "2.5");
    EXPECT_EQ(Scalar("SELECT f_div_beskrivelse FROM tbl_diverse"), "Gødning 'æøå'");
    EXPECT_FALSE(db.TableExists("aldrig"));
    EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "line"), 7);

    const std::string text = ReadFile(log);
    EXPECT_THAT(text, HasSubstr(": FEJL: "));
    EXPECT_THAT(text, HasSubstr("duplicate column name: b"));
    // The failed statement with its blank line before it, as it stood in the script.
    EXPECT_THAT(text, HasSubstr("\r\nFEJL SCRIPT: \r\nALTER TABLE t\r\n  ADD COLUMN b REAL;\r\n"
                                "*****************************\r\n"));
    EXPECT_THAT(text, HasSubstr(": Script udf\xF8rt med succes\r\n*****************************\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\n*****************************\r\n"));
    // A longer row of stars would also contain the separator, so the checks above cannot tell the
    // two apart without this one.
    EXPECT_THAT(text, Not(HasSubstr("******************************")));
    // The literal is split after \xF8 because the next letter, d, is a hex digit and would be read
    // as part of the escape. The quotes stay doubled, as the log holds the SQL text and not the
    // stored value.
    EXPECT_THAT(text, HasSubstr("G\xF8"
                                "dning ''\xE6\xF8\xE5''")); // Windows-1252
    EXPECT_THAT(text, Not(HasSubstr("aldrig")));
    // Line ends must be CR LF; a bare LF would make the two counts differ.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST_F(ScriptRunTest, AStatementThatFailsHalfwayLeavesNothingBehind) {
    SqliteDatabase(file, SqliteOpenMode::ExistingOnly, 1000).Exec("CREATE UNIQUE INDEX u ON t (a)");
    TUpgradeLog l(log);
    // The third row collides with the first in the unique index. The rows 5 and 6 must go with it,
    // so only the 7 of the next statement is left.
    const TUpgradeResult r = RunScript(
        db, {"INSERT INTO t (a) VALUES (5), (6), (5);", "INSERT INTO t (a) VALUES (7);"}, nullptr, l);
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(Scalar("SELECT group_concat(a) FROM t"), "7");
}

TEST_F(ScriptRunTest, TheRunLogsEveryStepShowsProgressAndWritesTheTarget) {
    // Version 0 starts at index 0. The empty line at the end of the list is no step, so the
    // progress gets a maximum of 3.
    const TUpgradeRun run = Run({
        {"EJDVEROVERSIGT", {"Version0=0", "Version3=1"}},
        {"EJDRESLISTE", {"ResEjd1", "KodeEjd1", "ResEjd2", ""}},
        {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;", "ALTER TABLE t ADD COLUMN c REAL;"}},
        {"ResEjd2", {"UPDATE t SET b = 1;", ""}},
    });
    fs::create_directories(log.parent_path());
    ReplaceFileContents(log, "gammel log");
    const TUpgradeResult r = RunUpgradeSteps(db, 0, 9, run);
    // Two statements from ResEjd1 and one from ResEjd2; the code step adds none.
    EXPECT_EQ(r.statements, 3);
    EXPECT_EQ(r.failures, 0);
    EXPECT_THAT(written, ElementsAre(9));
    EXPECT_THAT(codeSteps, ElementsAre("KodeEjd1"));
    EXPECT_EQ(db.Columns("t").size(), 3u);
    // Autocommit is back on only when the run's transaction has ended.
    EXPECT_TRUE(db.Connection().IsAutocommit());
    // The code step shows as a script of one line. ResEjd2 has a single statement, but its blank
    // line counts as well, hence "script 2".
    EXPECT_THAT(progress.calls,
                ElementsAre("steps 3", "script 2", "line", "line", "step", "messages", "script 1", "line",
                            "step", "messages", "script 2", "line", "line", "step", "messages"));
    const std::string text = ReadFile(log);
    // Searching backwards from position 0 can match only at the very start, so the new log has
    // replaced the old text and not been added to it.
    EXPECT_EQ(text.rfind("\r\nStarter konvertering d.  ", 0), 0u) << text.substr(0, 40);
    EXPECT_THAT(text, Not(HasSubstr("gammel log")));
    EXPECT_THAT(text, HasSubstr("\r\nK\xF8rer script: ResEjd1\r\n\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nK\xF8rer koden: KodeEjd1\r\n\r\n"));
    EXPECT_LT(text.find("KodeEjd1"), text.find("ResEjd2"));
}

// A step that fails undoes the steps before it and stops the run where it failed.
TEST_F(ScriptRunTest, AFailingStepRollsTheWholeRunBackAndKeepsTheVersion) {
    // ResEjd2 adds b, which ResEjd1 has already added. The rest of ResEjd2 still runs, so its
    // later errors would be logged too, but ResEjd3 never starts.
    const TUpgradeRun run = Run({
        {"EJDVEROVERSIGT", {"Version0=0"}},
        {"EJDRESLISTE", {"ResEjd1", "KodeEjd1", "ResEjd2", "ResEjd3"}},
        {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;", "INSERT INTO t (a, b) VALUES (1, 2);"}},
        {"ResEjd2", {"ALTER TABLE t ADD COLUMN c REAL;", "ALTER TABLE t ADD COLUMN b REAL;",
                     "UPDATE t SET c = 3;"}},
        {"ResEjd3", {"CREATE TABLE aldrig (x INTEGER);"}},
    });
    try {
        RunUpgradeSteps(db, 0, 9, run);
        // A run that returned normally would skip the handler and its checks, so that case has to
        // be reported here.
        ADD_FAILURE() << "the run did not fail";
    } catch (const EUpgradeFailed& e) {
        EXPECT_EQ(e.Step(), "ResEjd2");
        EXPECT_THAT(e.Reason(), HasSubstr("duplicate column name: b"));
    }
    EXPECT_TRUE(written.empty());
    // A rollback undoes only the database; the call of the code step has happened and stays
    // recorded.
    EXPECT_THAT(codeSteps, ElementsAre("KodeEjd1"));
    EXPECT_EQ(db.Columns("t").size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM t"), "0");
    EXPECT_FALSE(db.TableExists("aldrig"));
    EXPECT_TRUE(db.Connection().IsAutocommit());
    const std::string text = ReadFile(log);
    EXPECT_THAT(text, HasSubstr(": KONVERTERINGEN ER STOPPET ved ResEjd2: duplicate column name: b\r\n"));
    EXPECT_THAT(text, HasSubstr("UPDATE t SET c = 3;")); // the step's last statement still ran and logged
    EXPECT_THAT(text, Not(HasSubstr("ResEjd3")));
}

TEST_F(ScriptRunTest, AVersionThatCannotBeWrittenRollsEveryStepBack) {
    TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}},
                           {"EJDRESLISTE", {"ResEjd1"}},
                           {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;"}}});
    // The version is written after the last step, so by now column b has been added and must be
    // rolled back.
    run.writeVersion = [](int) { throw EInOutError("disken er fuld"); };
    try {
        RunUpgradeSteps(db, 0, 9, run);
        ADD_FAILURE() << "the run did not fail";
    } catch (const EUpgradeFailed& e) {
        // No list entry is to blame here, so the failure carries a name made from the target
        // version.
        EXPECT_EQ(e.Step(), "STRUKTURVERSION 9");
        EXPECT_EQ(e.Reason(), "disken er fuld");
    }
    EXPECT_EQ(db.Columns("t").size(), 1u);
}

// A reader in another connection keeps the commit from taking its lock: nothing is stored.
TEST_F(ScriptRunTest, AFileAnotherProgramReadsFailsTheCommitAndChangesNothing) {
    const TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}},
                                 {"EJDRESLISTE", {"ResEjd1"}},
                                 {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;"}}});
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 100);
    // BEGIN alone takes no lock in SQLite. The SELECT takes the read lock, and the open
    // transaction keeps it until COMMIT.
    other.Exec("BEGIN; SELECT COUNT(*) FROM t;");
    // A short wait, so that the test does not sit through a longer timeout before the lock error
    // comes.
    db.Connection().SetBusyTimeout(100);
    EXPECT_THROW(RunUpgradeSteps(db, 0, 9, run), EUpgradeFailed);
    other.Exec("COMMIT");
    EXPECT_TRUE(db.Connection().IsAutocommit());
    EXPECT_EQ(db.Columns("t").size(), 1u);
}

TEST_F(ScriptRunTest, AVersionWithoutAnEntryTouchesNothing) {
    const TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}}, {"EJDRESLISTE", {"ResEjd1"}}});
    fs::create_directories(log.parent_path());
    ReplaceFileContents(log, "gammel log");
    // The index knows only version 0. That the old log survives shows that the lookup comes before
    // the log is started.
    EXPECT_THROW(RunUpgradeSteps(db, 10, 9, run), EConvertError);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(ReadFile(log), "gammel log");
}

TEST_F(ScriptRunTest, ALogThatCannotBeWrittenStopsTheRunBeforeAnyStep) {
    TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}},
                           {"EJDRESLISTE", {"ResEjd1"}},
                           {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;"}}});
    ReplaceFileContents(folder / "fil", "en fil, ingen mappe");
    // "fil" is a file, so no folder of that name can be made for the log.
    run.logFile = folder / "fil" / "konvertering.ev";
    // The log's own error comes through unwrapped, since no step has failed yet.
    EXPECT_THROW(RunUpgradeSteps(db, 0, 9, run), EInOutError);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(db.Columns("t").size(), 1u);
}

TEST_F(ScriptRunTest, ADatabaseAnotherProgramWritesEndsTheRunWithoutTheVersion) {
    const TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}},
                                 {"EJDRESLISTE", {"ResEjd1"}},
                                 {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;"}}});
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 100);
    // IMMEDIATE takes the write lock at once, so the run cannot change anything, whereas a mere
    // reader lets it get as far as the commit.
    other.Exec("BEGIN IMMEDIATE");
    db.Connection().SetBusyTimeout(100);
    EXPECT_THROW(RunUpgradeSteps(db, 0, 9, run), EUpgradeFailed);
    EXPECT_TRUE(written.empty());
    other.Exec("ROLLBACK");
    EXPECT_EQ(db.Columns("t").size(), 1u);
}

TEST_F(ScriptRunTest, AnErrorOutsideTheStatementsEndsTheRunWithoutTheVersion) {
    TUpgradeRun run = Run({{"EJDVEROVERSIGT", {"Version0=0"}},
                           {"EJDRESLISTE", {"ResEjd1", "KodeEjd1", "ResEjd2"}},
                           {"ResEjd1", {"ALTER TABLE t ADD COLUMN b REAL;"}},
                           {"ResEjd2", {"ALTER TABLE t ADD COLUMN c REAL;"}}});
    // The code step fails after ResEjd1 has added b, so the single column left shows that the
    // rollback reaches back over earlier steps.
    run.runCodeStep = [](const std::string&) { throw EInOutError("disken er fuld"); };
    try {
        RunUpgradeSteps(db, 0, 9, run);
        ADD_FAILURE() << "the run did not fail";
    } catch (const EUpgradeFailed& e) {
        EXPECT_EQ(e.Step(), "KodeEjd1");
        EXPECT_EQ(e.Reason(), "disken er fuld");
    }
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(db.Columns("t").size(), 1u);
}

} // namespace
} // namespace kv
