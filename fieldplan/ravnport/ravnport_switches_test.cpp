// Ravnport's command-line switches as the program reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldplan/ravnport/ravnport_switches.h"

namespace kv {
namespace {

// Runs command lines through ReadRavnportSwitches and compares the three fields of the result with
// the expected ones. A row of the table holds the arguments, the log level and the two modes, and
// the parameterised test runs once per row, so a new case needs only a new row. The rows cover
// letter case, the limit on log-level arguments and words without a prefix.
struct SwitchCase {
    std::vector<std::string> args;
    int logLevel;
    bool pcpAlone;
    bool maintenance;
};

class RavnportSwitchesTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(RavnportSwitchesTest, ReadsTheLogLevelAndTheModes) {
    const SwitchCase& c = GetParam();
    const TRavnportSwitches s = ReadRavnportSwitches(c.args);
    EXPECT_EQ(s.LogLevel, c.logLevel);
    EXPECT_EQ(s.PCPAloneMode, c.pcpAlone);
    EXPECT_EQ(s.ShowMaintenanceButtons, c.maintenance);
}

// "-L5" is the tenth argument, index 9, just past the limit, so the level stays 0.
const std::vector<std::string> NineThenL5 = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "-L5"};
// Here "-L5" is the ninth, index 8, the last one looked at, so the level becomes 5.
const std::vector<std::string> EightThenL5 = {"a", "b", "c", "d", "e", "f", "g", "h", "-L5"};

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RavnportSwitchesTest,
    ::testing::Values(SwitchCase{{}, 0, false, false}, SwitchCase{{"/l3"}, 3, false, false},
                      SwitchCase{{"-L3"}, 3, false, false}, SwitchCase{NineThenL5, 0, false, false},
                      SwitchCase{EightThenL5, 5, false, false},
                      // A "-L" without an integer is passed over; the next one counts.
                      SwitchCase{{"-Lx", "-L2"}, 2, false, false}, SwitchCase{{"-L"}, 0, false, false},
                      SwitchCase{{"/pcpalene"}, 0, true, false},
                      SwitchCase{{"/PCPAlene", "-l1"}, 1, true, false}, SwitchCase{{"-qtx"}, 0, false, true},
                      SwitchCase{{"/Qtx"}, 0, false, true},
                      SwitchCase{{"pcpalene", "qtx"}, 0, false, false}));

} // namespace
} // namespace kv
