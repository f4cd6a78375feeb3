// A message box flushes the recorder's log first, so what led up to the box is on disk while the
// box is open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_recorder.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/forms/kv_message_box.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(MessageBoxRecorder, TheLogIsOnDiskBeforeTheBox) {
    kvtest::TempFolder home("kv_box_log_");
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    ::setenv("HOME", home.Path().c_str(), 1);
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
    StopRecorder();
    FinishProgramSwitches();
    ::setenv("HOME", saved.c_str(), 1);
}

} // namespace
} // namespace kv
