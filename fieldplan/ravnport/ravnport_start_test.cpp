// Ravnport started as a process on a fresh base folder: the refusals beside the menu and the field
// program, the start file's checks, the conversion log, and the switches as the program reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

#include "fieldplan/ravnport/log_client.h"
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kvtest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The field program's window "Zuzi", from the field program's double.
class FieldProgram {
public:
    // The child inherits the script's path through the environment, which is cleared right after
    // the launch so that processes started later do not see it. The wait for the window gives up
    // after 20 seconds without an error, so the test must check Up itself.
    explicit FieldProgram(const std::filesystem::path& folder) {
        const std::filesystem::path script = folder / "fakemark.script";
        std::ofstream(script) << "stay\n";
        ::setenv("FAKEMARK_SCRIPT", script.c_str(), 1);
        child_ = std::make_unique<kv::ipc::ChildProcess>(KV_FAKEMARK, std::vector<std::string>{});
        ::unsetenv("FAKEMARK_SCRIPT");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kv::ipc::FindWindowByCaption("Zuzi") == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL cannot be caught, so the double ends whatever its script says. The wait lets it
    // disappear before a following case looks for the same window.
    ~FieldProgram() {
        child_->Kill(SIGKILL);
        child_->WaitForExit(10000);
    }
    bool Up() const { return kv::ipc::FindWindowByCaption("Zuzi") != 0; }

private:
    std::unique_ptr<kv::ipc::ChildProcess> child_;
};

// A child the test ends itself, whichever way the test ends.
class KilledAtEnd {
public:
    // Only a reference is kept, so the child must be declared before this guard; C++ then destroys
    // the guard first, while the child object still exists.
    explicit KilledAtEnd(kv::ipc::ChildProcess& child) : child_(child) {}
    ~KilledAtEnd() {
        // A wait of 0 merely asks whether the child has ended. One that has ended by itself gets
        // no signal.
        if (!child_.WaitForExit(0)) {
            child_.Kill(SIGKILL);
            child_.WaitForExit(10000);
        }
    }
    // A copy would end the same child a second time.
    KilledAtEnd(const KilledAtEnd&) = delete;
    KilledAtEnd& operator=(const KilledAtEnd&) = delete;

private:
    kv::ipc::ChildProcess& child_;
};

// Says which of the two programs run beside Ravnport and the one message that must result.
struct RefusalCase {
    bool menu;
    bool field;
    const char* message;
};

class RavnportRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RavnportRefusalTest, RefusesToStartBesideTheMenuOrTheFieldProgramAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    RavnportBaseFolder base;
    std::unique_ptr<TestMenu> menu;
    std::unique_ptr<FieldProgram> field;
    // The doubles are up before the snapshot is taken, so files they write are not counted as
    // changes made by Ravnport.
    if (c.menu)
        menu = std::make_unique<TestMenu>();
    if (c.field) {
        field = std::make_unique<FieldProgram>(base.Home());
        ASSERT_TRUE(field->Up());
    }
    const std::vector<std::string> before = base.Snapshot();
    const ChildResult run = base.RunRavnport({});
    EXPECT_NE(run.ExitCode, 0);
    const std::vector<std::string> lines = base.BatchLines();
    // Contains with plain text compares whole lines. That matters here: the message for the field
    // program alone is also the tail of the one for both, and a substring search would find it in
    // either case.
    EXPECT_THAT(lines, Contains(c.message)) << run.Err;
    for (const char* other :
         {"Menu- og Zuzi-programmet skal være lukket ned!!!", "Menu-programmet skal være lukket ned!!!",
          "Zuzi-programmet skal være lukket ned!!!"}) {
        // The other two messages must be missing, which shows that the case with both programs
        // gives the joint message only and not the single ones after it.
        if (std::string(other) != c.message) {
            EXPECT_THAT(lines, Not(Contains(other)));
        }
    }
    // Equal snapshots before and after show that the refusal comes before the program writes to
    // its base folder.
    EXPECT_EQ(base.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RavnportRefusalTest,
    ::testing::Values(RefusalCase{true, true, "Menu- og Zuzi-programmet skal være lukket ned!!!"},
                      RefusalCase{true, false, "Menu-programmet skal være lukket ned!!!"},
                      RefusalCase{false, true, "Zuzi-programmet skal være lukket ned!!!"}));

TEST(RavnportStartTest, AnotherInterfaceVersionOfTheMenuEndsTheStart) {
    RavnportBaseFolder base;
    // StartModule reads this entry into the settings for the start checks; 2 stands for a menu
    // program whose version does not fit.
    base.WriteStartFile({{"START", "interfaceversion", "2"}});
    const ChildResult run = base.RunRavnport({});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(
        base.BatchLines(),
        Contains(HasSubstr("Konverteringsprogrammet kan desværre ikke arbejde sammen med det installerede "
                           "menuprogram. Geninstaller programmerne eller søg assistance")));
}

// The start file's seal is checked on a copy in the temporary folder: one that cannot be used ends
// the start with its name and why, and the start changes no file.
TEST(RavnportStartTest, AnUnusableTemporaryFolderEndsTheStartNamingIt) {
    RavnportBaseFolder base;
    // The folder is named but never created, so any use of it as the temporary folder has to fail.
    const std::string nowhere = (base.Home() / "tmp-der-ikke-findes").string();
    const std::vector<std::string> before = base.Snapshot();
    // The exit item is chosen in advance so that a start which wrongly succeeds ends by itself;
    // the exit code then fails the test instead of the run hanging.
    const ChildResult run =
        base.RunRavnport({}, {{"TMPDIR", nowhere}, {"KORVANE_CHOOSE_AT_START", "mmnuAfslut"}});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(base.BatchLines(),
                Contains(HasSubstr("Seglet på " + base.StartFile().string() +
                                   " kan ikke kontrolleres, fordi den midlertidige mappe " + nowhere +
                                   " ikke kan bruges: filen eller mappen findes ikke")))
        << run.Err;
    // The user is to read the program's own sentence and not the standard library's raw exception
    // text.
    EXPECT_THAT(base.BatchLines(), Not(Contains(HasSubstr("filesystem error"))));
    EXPECT_EQ(base.Snapshot(), before);
}

TEST(RavnportStartTest, AReadOnlyConversionLogEndsTheStartWithItsPath) {
    RavnportBaseFolder base;
    // The old content serves as a mark: it must be found unchanged at the end, which also rules
    // out that the log was emptied before the start gave up.
    std::ofstream(base.ConversionLog()) << "gammel\r\n";
    std::filesystem::permissions(base.ConversionLog(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::replace);
    // As root the mode bits alone do not stop a write: the folder is made read-only as well.
    std::filesystem::permissions(base.ConversionLog().parent_path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    const ChildResult run = base.RunRavnport({});
    // The rights are given back before the first check, so the log can be read afterwards and the
    // temporary folder can be removed even when a check fails.
    std::filesystem::permissions(base.ConversionLog().parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    EXPECT_NE(run.ExitCode, 0);
    const std::vector<std::string> lines = base.BatchLines();
    bool found = false;
    // Both parts must stand in the same line, so a message without the file's name does not count.
    for (const std::string& line : lines)
        found = found || (line.find("Kunne ikke åbne logfilen: ") != std::string::npos &&
                          line.find("Ravnport.log") != std::string::npos);
    EXPECT_TRUE(found) << run.Err;
    EXPECT_EQ(RavnportBaseFolder::Bytes(base.ConversionLog()), "gammel\r\n");
}

TEST(RavnportStartTest, AnErrorThatReachesTheEventLoopIsLoggedShownAndEndsTheProgram) {
    // On Linux /dev/full can be opened, but every write to it fails as on a full disk. The start
    // therefore gets past opening the log, and the error comes first when the run writes.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fill the disk with";
    RavnportBaseFolder base;
    // Gives the start checks a log level other than 0 from the start file, as the test reads the
    // error from the log server's file further down.
    base.WriteStartFile({{"START", "LogLevel", "1"}});
    const std::filesystem::path serverLog = base.Home() / "zm.log";
    kv::ipc::ChildProcess server(KV_KVLOGGER, {serverLog.string()});
    const KilledAtEnd serverEnds(server);
    // The log server must have its window before Ravnport starts, because the window's caption is
    // how it is found. Without this wait the error could be missing from the server's file merely
    // through bad timing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (kv::ipc::FindWindowByCaption(kv::LogServerCaption) == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(kv::ipc::FindWindowByCaption(kv::LogServerCaption), 0);
    // The conversion log's disk is full: the run's first line cannot be written.
    std::filesystem::remove(base.ConversionLog());
    std::filesystem::create_symlink("/dev/full", base.ConversionLog());
    // The field database is read before the run and compared afterwards: a run that cannot write
    // its log must leave the property's data alone.
    const std::string field = RavnportBaseFolder::Bytes(base.PropertyMarkdb("4711"));
    const ChildResult run = base.RunRavnport({}, {{"KORVANE_CHOOSE_AT_START", "btnKonverter"}});
    EXPECT_NE(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(base.BatchLines(), Contains(HasSubstr("Kunne ikke skrive i logfilen"))) << run.Err;
    // The button's name in the line shows that the error was caught around the chosen action and
    // written together with its origin.
    EXPECT_THAT(RavnportBaseFolder::Bytes(serverLog),
                HasSubstr("*** Fejl (btnKonverter)***\tKunne ikke skrive i logfilen"));
    EXPECT_EQ(RavnportBaseFolder::Bytes(base.PropertyMarkdb("4711")), field);
}

TEST(RavnportStartTest, ASecondStartWithSwitchesWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    RavnportBaseFolder base;
    // Optional objects let the test end their effect halfway: the override is dropped as soon as
    // the first program has inherited it, and the guard is dropped later to end that program.
    std::optional<EnvironmentOverrides> offscreen(std::in_place);
    offscreen->Set("QT_QPA_PLATFORM", "offscreen");
    kv::ipc::ChildProcess first(KV_RAVNPORT_PROGRAM, {"-C"});
    std::optional<KilledAtEnd> firstEnds(std::in_place, first);
    offscreen.reset();
    // Its start has opened the conversion log, so it holds the program's mutex by now.
    ASSERT_FALSE(std::filesystem::exists(base.ConversionLog()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(base.ConversionLog()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(base.ConversionLog())) << ::testing::PrintToString(base.BatchLines());
    // The switches belong to the case: a second start must be refused as already running even when
    // it asks for another mode or log level.
    const ChildResult second = base.RunRavnport({"-L3", "-qtx", "/pcpalene"});
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_THAT(base.BatchLines(), Contains("Konverteringsprogrammet kører allerede!!!")) << second.Err;
    // The first one is not told anything and runs on.
    EXPECT_FALSE(first.WaitForExit(500).has_value());
    // Ends the first program with SIGKILL, so it has no chance to clean up. The third start then
    // shows that nothing it left behind blocks a new one.
    firstEnds.reset();
    // Once it has gone, a start is not refused.
    const ChildResult third = base.RunRavnport({}, {{"KORVANE_CHOOSE_AT_START", "mmnuAfslut"}});
    EXPECT_EQ(third.ExitCode, 0) << third.Err;
}

// Afslut chosen while a run goes on: the run stops after the property it is converting, the log
// says why, and the program ends by itself.
TEST(RavnportStartTest, AfslutDuringARunEndsTheProgramOnceThePropertyIsDone) {
    RavnportBaseFolder base;
    base.Plant(std::string(KV_RAVN_TESTDATA_DIR) + "/minimal.txt", "4711");
    base.Plant(std::string(KV_RAVNPORT_TESTDATA_DIR) + "/run.txt", "4711");
    // Three members with the same field data give the run something left to do after 4711. The
    // loop skips the copy for 4711, whose own file is the source.
    for (const char* member : {"4711", "4712", "4713"}) {
        if (std::string(member) != "4711") {
            std::filesystem::create_directories(base.PropertyMarkdb(member).parent_path());
            std::filesystem::copy_file(base.PropertyMarkdb("4711"), base.PropertyMarkdb(member));
        }
        base.AddMember(member, std::string("Gård ") + member);
    }
    std::optional<EnvironmentOverrides> env(std::in_place);
    env->Set("QT_QPA_PLATFORM", "offscreen");
    env->Set("KORVANE_RAVNPORT_CLOCK", "2003-03-01");
    // Afslut comes while the run waits after 4711.
    env->Set("KORVANE_RAVNPORT_PAUSE_MS", "2000");
    env->Set("KORVANE_CHOOSE_AT_START", "btnKonverter,mmnuAfslut");
    kv::ipc::ChildProcess program(KV_RAVNPORT_PROGRAM, {"-C"});
    const KilledAtEnd ends(program);
    // The child has its own copy of the environment from the launch, so the overrides can be taken
    // back while it runs.
    env.reset();
    // Nobody ends the program from outside here. A time-out gives an empty result and means that
    // the chosen exit did not take effect after the run.
    const std::optional<kv::ipc::ExitStatus> status = program.WaitForExit(30000);
    ASSERT_TRUE(status.has_value()) << "the program stayed open";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    const std::vector<std::string> lines = base.ConversionLogLines();
    EXPECT_THAT(lines,
                Contains("*** Afslut valgt: konverteringen stopper, når den igangværende ejendom er færdig, "
                         "og programmet lukker"));
    EXPECT_THAT(lines, Contains("*** Konvertering afbrudt af operatøren!"));
    // The later properties must not appear at all, not even as begun, since the stop comes between
    // two properties.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("4712"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("4713"))));
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the line. The closing line shows that the log was ended in good order.
    EXPECT_EQ(lines.back().rfind("--- LOGFIL: ", 0), 0u) << lines.back();
    // One marker for three members confirms in the target database what the log says: 4711 was
    // completed and nothing else was converted.
    EXPECT_EQ(base.TargetScalar("SELECT COUNT(*) FROM AAD_MARKER"), "1");
}

TEST(RavnportStartTest, StartsOnTheInstallationAndEndsWhenChosenToEnd) {
    RavnportBaseFolder base;
    const ChildResult run = base.RunRavnport({}, {{"KORVANE_CHOOSE_AT_START", "mmnuAfslut"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The wording belongs to the refusal for an unfitting menu program, so a start on a proper
    // installation must not produce it.
    for (const std::string& line : base.BatchLines())
        EXPECT_THAT(line, Not(HasSubstr("kan desværre ikke")));
    EXPECT_TRUE(std::filesystem::exists(base.ConversionLog()));
    // The restart marker of the field module's working folder.
    EXPECT_TRUE(std::filesystem::exists(base.Base() / "Arbejd" / "mark" / "pl_ns.tmp"));
    // No stop file: the menu did not start Ravnport.
    EXPECT_FALSE(std::filesystem::exists(base.Base() / "mark.STP"));
}

} // namespace
} // namespace kvtest
