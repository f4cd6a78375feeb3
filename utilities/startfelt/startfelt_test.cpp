// Startfelt run as a process, with fakemark as the field program: exit codes, start file and the
// batch log's copy in the member's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

#include "platform/ipc/ipc_endpoint.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n line ends that the tests compare. A file that is missing or cannot be
// opened gives an empty string rather than an error, and the member number test relies on that to
// see that no start file was written.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class StartfeltTest : public ::testing::Test {
protected:
    // Builds a fresh home for each test. The folder named by ejendomdir is left uncreated, so a
    // file found below it comes from the run. The two environment variables are set in the test
    // process itself and overwritten by the next test's SetUp.
    void SetUp() override {
        fs::create_directories(home_ / "KorvaneW");
        fs::create_directories(home_ / "markdir" / "exe");
        fs::create_directories(run_);
        ::chmod(run_.c_str(), 0700);
        // A link, so a test can remove it without deleting the built fakemark program.
        fs::create_symlink(FAKEMARK_PROGRAM, home_ / "markdir" / "exe" / "mark");
        std::ofstream(home_ / "KorvaneW" / "config.ini", std::ios::binary)
            << "[MODULER]\r\nmark=" << (home_ / "markdir").string()
            << "\r\n[EJENDOM]\r\nejendomdir=" << (home_ / "ejd").string() << "\r\n";
        ::setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
        ::setenv("HOME", home_.c_str(), 1);
    }

    // Rewrites the script before each start, so nothing carries over from the previous run; the
    // temporary stream is closed at the end of its statement, before the child reads the file.
    kvtest::ChildResult Run(const std::vector<std::string>& arguments, const std::string& script = "") {
        std::ofstream(root_ / "script.txt") << script;
        return kvtest::RunChild(STARTFELT_PROGRAM, arguments,
                                {{"FAKEMARK_SCRIPT", (root_ / "script.txt").string()}});
    }

    // Must stay first: the paths below are initialised from it in declaration order.
    kvtest::TempFolder temp_{"kv_startfelt_"};
    const fs::path root_ = temp_.Path();
    const fs::path home_ = root_ / "home";
    const fs::path run_ = root_ / "run";
};

TEST_F(StartfeltTest, ExitCodesOfTheCommandLineAndTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        std::string script;
        int exitCode;
    };
    // The last FEJL line decides, and its number goes before the exit code: FEJL10 with exit 1
    // gives 10. Digits must follow FEJL directly, so "FEJL 5" after FEJL17 cancels the 17 and
    // leaves exit code 0. An exit 0 with nothing logged gives 8.
    const Case cases[] = {
        {{}, "", 0},
        {{"-M1"}, "", 0},
        {{"-C"}, "", 6},
        {{"-C", "-m-5"}, "", 6},
        {{"-c", "-mABC"}, "", 6},
        {{"-C", "-M1"}, "exit 0\n", 8},
        {{"-C", "-M1"}, "log FEJL: x\nexit 3\n", 3},
        {{"-C", "-M1"}, "log FEJL5\nlog FEJL17 noget\n", 17},
        {{"-C", "-M1"}, "log FEJL17\nlog FEJL 5\nexit 0\n", 0},
        {{"-C", "-M1"}, "log FEJL10\nexit 1\n", 10},
        {{"-C", "-M1"}, "log INFO\nsignal\nstay\nexit 4\n", 4},
    };
    for (const Case& c : cases) {
        // A leftover log with a number that no case expects: if an old line were taken for this
        // run's result, the exit code would be 99.
        std::ofstream(home_ / "batch.log", std::ios::binary) << "FEJL99 from an earlier run\r\n";
        kvtest::ChildResult run = Run(c.arguments, c.script);
        EXPECT_EQ(run.ExitCode, c.exitCode)
            << (c.arguments.empty() ? "" : c.arguments.back()) << " " << c.script;
    }
}

TEST_F(StartfeltTest, TheStartFileAndTheBatchLogsCopy) {
    // Eleven digits are cut to the first ten, 1234567890, which shows both in the start file and
    // in the member's folder name.
    kvtest::ChildResult run = Run({"-c", "-M12345678901"}, "log FEJL: x\nexit 3\n");
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadBytes(home_ / "KorvaneW" / "mark.str"),
              "[START]\r\nmenuvalg=5\r\ninterfaceversion=1\r\nimport=N\r\nexport=N\r\n\r\n[BRUGER]\r\n"
              "initialer=UPG\r\nbrugernavn=Batchkonvertering\r\ndefaultniveau=E\r\n\r\n[MEDLEM]\r\n"
              "medlemnummer=1234567890\r\n");
    EXPECT_EQ(ReadBytes(home_ / "ejd" / "1234567890" / "mark" / "batch.log"), "FEJL: x\r\n");
}

TEST_F(StartfeltTest, TheMemberNumberIsA32BitInteger) {
    struct Case {
        const char* argument;
        int exitCode;
        const char* startFileLine; // empty: no start file is written
    };
    // 2147483647 is the largest accepted number. 4294967297 is 2^32 + 1 and would become 1 if it
    // wrapped. -2147483648 fits in 32 bits but is still refused. The 8 means the number was
    // accepted, as the script exits 0 without logging.
    const Case cases[] = {
        {"-M2147483647", 8, "medlemnummer=2147483647\r\n"},
        {"-M2147483648", 6, ""},
        {"-M4294967297", 6, ""},
        {"-M9999999999", 6, ""},
        {"-M-2147483648", 6, ""},
        {"-M0", 8, "medlemnummer=0\r\n"},
    };
    for (const Case& c : cases) {
        // Without this, the file from an accepted number would still be there when a refused one
        // is checked.
        fs::remove(home_ / "KorvaneW" / "mark.str");
        EXPECT_EQ(Run({"-C", c.argument}, "exit 0\n").ExitCode, c.exitCode) << c.argument;
        const std::string startFile = ReadBytes(home_ / "KorvaneW" / "mark.str");
        if (*c.startFileLine == 0)
            EXPECT_EQ(startFile, "") << c.argument;
        else
            EXPECT_TRUE(startFile.ends_with(std::string("[MEDLEM]\r\n") + c.startFileLine)) << startFile;
    }
}

TEST_F(StartfeltTest, AStartFileThatCannotBeWrittenGives5) {
    // A folder takes the start file's name, and its content keeps it from being removed or
    // replaced as an empty one could be.
    fs::create_directories(home_ / "KorvaneW" / "mark.str" / "inside");
    EXPECT_EQ(Run({"-C", "-M1"}, "exit 0\n").ExitCode, 5);
}

TEST_F(StartfeltTest, AFieldProgramAlreadyRunningGives11) {
    // Holds the field program's caption until the test ends, so it must be created before Run.
    kv::ipc::Endpoint running("Zuzi");
    EXPECT_EQ(Run({"-C", "-M1"}, "exit 0\n").ExitCode, 11);
}

// 127 when the field program cannot be started; the field program may answer 127 itself, by its
// exit code or its last FEJL line: Startfelt's line in the batch log says which it was.
TEST_F(StartfeltTest, ThreeKindsOf127AreToldApartInTheBatchLog) {
    const fs::path mark = home_ / "markdir" / "exe" / "mark";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string script;
        std::string line;
    };
    const std::string start = "Startfelt -M1: afslutningskode 127: ";
    // The order matters: "missing" removes the link before "not executable" writes to the same
    // path. Writing while the link was there would go through it and overwrite the real fakemark.
    const Case cases[] = {
        {"its own exit code", [] {}, "exit 127\n",
         start + "markprogrammet sluttede selv med afslutningskode 127"},
        {"its FEJL line", [] {}, "log FEJL127 noget\nexit 1\n",
         start + "markprogrammets sidste FEJL-linje har nummeret 127"},
        {"missing", [&] { fs::remove(mark); }, "",
         start + "Programmet " + mark.string() + " kan ikke startes: No such file or directory"},
        {"not executable",
         [&] {
             std::ofstream(mark) << "not a program";
             fs::permissions(mark, fs::perms::owner_read | fs::perms::owner_write);
         },
         "", start + "Programmet " + mark.string() + " kan ikke startes: Permission denied"},
    };
    for (const Case& c : cases) {
        // Makes sure the line checked below was written by this case.
        fs::remove(home_ / "batch.log");
        c.arrange();
        EXPECT_EQ(Run({"-C", "-M1"}, c.script).ExitCode, 127) << c.what;
        const std::string log = ReadBytes(home_ / "batch.log");
        // Only the end is compared, since the field program's own lines, such as "FEJL127 noget",
        // may come first.
        EXPECT_TRUE(log.ends_with(c.line + "\r\n")) << c.what << ": " << log;
    }
    // With no arguments the usage text goes to standard output with exit code 0, even though the
    // last case left an unusable field program behind.
    const kvtest::ChildResult usage = Run({});
    EXPECT_EQ(usage.ExitCode, 0);
    EXPECT_NE(usage.Out.find(" 127  markprogrammet kunne ikke startes"), std::string::npos) << usage.Out;
}

TEST_F(StartfeltTest, AFieldProgramThatIgnoresTheCloseIsKilledWith12) {
    // Unlike the earlier script that stays and then exits with 4, this one never ends by itself.
    kvtest::ChildResult run = Run({"-C", "-M1"}, "signal\nstay\nignoreclose\n");
    EXPECT_EQ(run.ExitCode, 12);
    EXPECT_EQ(kv::ipc::FindWindowByCaption("Zuzi"), 0) << "the field program is gone";
}

} // namespace
