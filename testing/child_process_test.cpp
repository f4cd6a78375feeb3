/*
 * Checks RunShell's joined output and its two kinds of ending, exit and signal.
 */
#include "testing/child_process.h"

#include <gtest/gtest.h>

namespace {

TEST(RunShell, JoinsBothOutputsInOrderAndGivesTheExitCode) {
    const kvtest::ChildResult run = kvtest::RunShell("printf 'a\\n'; printf 'æ\\n' >&2; printf 'c'; exit 3");
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Out, "a\næ\nc");
    EXPECT_TRUE(run.Err.empty());
}

TEST(RunShell, AChildKilledBySignalHasNoExitCode) {
    // $$ is the shell's own process id, so the shell kills itself.
    EXPECT_EQ(kvtest::RunShell("kill -9 $$").ExitCode, -1);
}

} // namespace
