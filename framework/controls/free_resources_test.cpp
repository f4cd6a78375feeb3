// Tests that the Windows 9x resource reading answers "cannot read".
#include "framework/controls/free_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/controls/trace_hook.h"

namespace kv {
namespace {

std::vector<std::string> tracedLines;

void Record(const std::string& line) {
    tracedLines.push_back(line);
}

TEST(FreeSystemRessTest, CannotReadAndLeavesTheValues) {
    int sys = 11;
    int gdi = 22;
    int user = 33;
    tracedLines.clear();
    SetTraceProc(Record);
    const bool read = FreeSystemRess(sys, gdi, user);
    SetTraceProc(nullptr);
    EXPECT_FALSE(read);
    EXPECT_EQ(sys, 11);
    EXPECT_EQ(gdi, 22);
    EXPECT_EQ(user, 33);
    EXPECT_EQ(tracedLines, std::vector<std::string>{"Start GetFreeSystemResources"});
    EXPECT_FALSE(FreeSystemRess(sys, gdi, user)); // without a recorder
}

} // namespace
} // namespace kv
