// Test support: a PDAtoMark run in-process on member 1234's base folder, with a transfer
// database of the test's own, the host's boxes answered from a list and its log collected.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/membertesting/handheld_transfer_database.h"
#include "framework/membertesting/member_base_folder.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/pda_run.h"

namespace kv::test {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

// Gives each test a member folder of its own and collects what a run sends to the host's hooks. A
// test prepares the files, calls Run, and then reads log and boxes, which nothing here clears
// between runs. Box answers are taken from the front of a list that the test fills beforehand.
// FileBytes reads in binary, so file states can be compared byte for byte; a file that cannot be
// opened gives an empty string.
inline std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PdaRunTest : public ::testing::Test {
protected:
    fs::path HandheldFolder() const { return folder.Base() / "Ejendom" / "1234" / "ZUZI"; }
    fs::path Transfer() const { return HandheldFolder() / "Pocksync.mdb"; }
    fs::path WorkingTransfer() const { return folder.WorkingFolder() / "Zuzi" / "Pocksync.mdb"; }
    fs::path Lnorm() const { return folder.WorkingFolder() / "mark" / "Lnorm.xml"; }

    void MakeTransfer() { ASSERT_EQ(MakeHandheldTransferDatabase(folder, Transfer()), ""); }
    void OnTransfer(const std::string& sql) { MemberBaseFolder::Execute(Transfer(), sql); }
    void OnField(const std::string& sql) { MemberBaseFolder::Execute(folder.PropertyMarkdb(), sql); }

    TPdaRunResult Run(int32_t flags, int32_t plan = 1) {
        TPdaRunRequest request;
        request.User = "PD1";
        request.Member = "1234";
        request.Flags = flags;
        request.PlanNo = plan;
        // Replaces the default of 5000 ms, so a lock that is held does not stall the test.
        request.LockWaitMs = 0;
        return PDAtoMarkRun(library, request);
    }
    // Text and level must both match exactly; part of a line is not enough.
    bool Logged(const std::string& text, int level) const {
        for (const auto& [t, l] : log)
            if (t == text && l == level)
                return true;
        return false;
    }

    MemberBaseFolder folder;
    TPdaBridgeLibrary library{{}};
    std::vector<std::pair<std::string, int>> log;
    std::vector<std::string> boxes; // caption | text | buttons
    std::deque<int> answers;        // 1 or 2; the first button when none is left
    // Declared after log, boxes and answers, which its lambdas use through this: members are
    // destroyed in reverse order, so the hooks go first.
    TPdaHooksScope hooks{
        TPdaHooks{[this](const std::string& text, int level) { log.emplace_back(text, level); },
                  [this](const std::string& caption, const std::string& text, const std::string& b1,
                         const std::string& b2) {
                      boxes.push_back(caption + " | " + text + " | " + b1 + (b2.empty() ? "" : "/" + b2));
                      if (answers.empty())
                          return 1;
                      // Copied before the pop, which would leave a reference to the front
                      // dangling.
                      const int a = answers.front();
                      answers.pop_front();
                      return a;
                  }}};
};

} // namespace kv::test
