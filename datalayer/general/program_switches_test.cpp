// Tests of the start switches and the batch log.
#include "datalayer/general/program_switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/platform_errors.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own log file in a temporary folder. The switches and the environment variable
// belong to the whole process, so both are cleared afterwards to keep them from the next test.
class ProgramSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("KORVANE_BATCH_LOG", log_.c_str(), 1); }
    void TearDown() override {
        ResetProgramSwitches();
        ::unsetenv("KORVANE_BATCH_LOG");
    }
    std::string Log() const {
        // Binary mode keeps CR LF as written; a file that does not exist reads as empty text.
        std::ifstream in(log_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    kvtest::TempFolder temp_{"kv_switches_"};
    // Members are built in the order of declaration, so temp_ must come before folder_, and
    // folder_ before log_.
    const fs::path folder_ = temp_.Path();
    const fs::path log_ = folder_ / "batch.log";
};

TEST_F(ProgramSwitchesTest, SwitchesInAnyCase) {
    const struct {
        std::vector<std::string> args;
        bool batch;
        bool help;
    } cases[] = {
        {{}, false, false},
        {{"-C"}, true, false},
        {{"/menu", "-c"}, true, false},
        {{"/C"}, false, false},
        {{"-CX"}, false, false},
        {{"-H"}, false, true},
        {{"/h"}, false, true},
        {{"-h", "-C", "/UJENS"}, true, true},
    };
    for (const auto& c : cases) {
        // The cases share one process, so this also shows that each start drops the switches of
        // the case before.
        InitProgramSwitches(c.args);
        EXPECT_EQ(IsBatchMode(), c.batch) << ::testing::PrintToString(c.args);
        EXPECT_EQ(IsHelpContextMode(), c.help) << ::testing::PrintToString(c.args);
        EXPECT_EQ(ProgramArguments(), c.args);
        FinishProgramSwitches();
    }
}

TEST_F(ProgramSwitchesTest, BatchRunAppendsItsBlockAfterEarlierRuns) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // run starts.
    std::ofstream(log_, std::ios::binary) << "from an earlier run\r\n";
    InitProgramSwitches({"-C"});
    WriteBatchLog("Message <Fejl: Kan ikke åbne> : Svar = OK/Ja/Fortsæt");
    FinishProgramSwitches();
    FinishProgramSwitches(); // the end line is written once
    // The literal is split after \xE5 because the following b is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(Log(), "from an earlier run\r\n>>> Start\r\nMessage <Fejl: Kan ikke \xE5"
                     "bne> : Svar = OK/Ja/Forts\xE6t\r\nEnd <<<\r\n");
}

TEST_F(ProgramSwitchesTest, NoLogWithoutBatchMode) {
    InitProgramSwitches({"/menu"});
    FinishProgramSwitches();
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(ProgramSwitchesTest, UnwritableLogRaisesIoError) {
    ::setenv("KORVANE_BATCH_LOG", (folder_ / "missing" / "batch.log").c_str(), 1);
    // The folder "missing" is never created, so the log file cannot be opened.
    EXPECT_THROW(InitProgramSwitches({"-C"}), EInOutError);
    EXPECT_THROW(WriteBatchLog("line"), EInOutError);
}

TEST_F(ProgramSwitchesTest, DefaultLogIsBatchLogInHome) {
    ::unsetenv("KORVANE_BATCH_LOG");
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the pointer from getenv.
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("HOME", folder_.c_str(), 1);
    const fs::path path = BatchLogPath();
    // HOME is put back before the check, and a variable that was unset becomes unset again.
    if (home != nullptr)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_EQ(path, folder_ / "batch.log");
}

} // namespace
} // namespace kv
