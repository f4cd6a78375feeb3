// A message box flushes the recorder's log first, so what led up to the box is on disk while the
// box is open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_recorder.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/forms/kv_message_box.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Batch mode, the recorder and HOME are the program's switches: the test hands them back as it
// found them whatever it ends with, so no later test runs in batch mode.
class MessageBoxRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HOME");
        hadHome_ = old != nullptr;
        savedHome_ = old ? old : "";
        savedArguments_ = ProgramArguments();
        ::setenv("HOME", home_.Path().c_str(), 1);
    }
    void TearDown() override {
        StopRecorder();
        FinishProgramSwitches();
        ResetProgramSwitches();
        if (!savedArguments_.empty())
            InitProgramSwitches(savedArguments_);
        if (hadHome_)
            ::setenv("HOME", savedHome_.c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    kvtest::TempFolder home_{"kv_box_log_"};
    bool hadHome_ = false;
    std::string savedHome_;
    std::vector<std::string> savedArguments_;
};

TEST_F(MessageBoxRecorder, TheLogIsOnDiskBeforeTheBox) {
    ASSERT_FALSE(IsBatchMode()) << "a test before left batch mode on";
    InitProgramSwitches({"-C"});
    StartRecorder("boxprog");
    ASSERT_NE(Recorder(), nullptr);
    const std::string file = Recorder()->FileName(1);
    Recorder()->Log("før boksen");
    const auto size = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = size();
    KvInformation("Hej");
    const std::string after = size();
    EXPECT_GT(after.size(), before.size());
    EXPECT_NE(after.find("f\xF8r boksen"), std::string::npos);
    EXPECT_NE(after.find("MSGBOX: "), std::string::npos);
}

} // namespace
} // namespace kv
