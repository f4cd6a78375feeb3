// Ravnport's command-line switches.
#include "fieldplan/ravnport/ravnport_switches.h"

#include <cstdint>

#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Only the first nine arguments are looked at for the log level.
constexpr std::size_t LogLevelArguments = 9;
// Caps the text after the two-character prefix that is handed to the number parser.
constexpr std::size_t MaxLevelText = 99;

} // namespace

TRavnportSwitches ReadRavnportSwitches(const std::vector<std::string>& args) {
    TRavnportSwitches switches;
    for (std::size_t i = 0; i < args.size() && i < LogLevelArguments; ++i) {
        const std::string upper = AnsiUpperCase(args[i]);
        // rfind from position 0 tests the start of the text only. A match proves there are two
        // characters, so the substr(2) below cannot throw: "/l3" leaves "3", a bare "-L" leaves an
        // empty text.
        if (upper.rfind("-L", 0) != 0 && upper.rfind("/L", 0) != 0)
            continue;
        int32_t level = 0;
        if (TryStrToInt(args[i].substr(2, MaxLevelText), level)) {
            switches.LogLevel = level;
            // The first argument with an integer wins: "-L2 -L5" gives 2.
            break;
        }
    }
    for (const std::string& arg : args) {
        const std::string upper = AnsiUpperCase(arg);
        if (upper == "/PCPALENE")
            switches.PCPAloneMode = true;
        if (upper == "-QTX" || upper == "/QTX")
            switches.ShowMaintenanceButtons = true;
    }
    return switches;
}

} // namespace kv
