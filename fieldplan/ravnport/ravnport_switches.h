// Ravnport's command-line switches, read once at start: the log level ("-L"/"/L" and a number in
// one of the first nine arguments), "/PCPAlene" and the hidden "-QTX"/"/QTX".
#pragma once

#include <string>
#include <vector>

namespace kv {

struct TRavnportSwitches {
    // 0 without a switch; a switch without an integer after "-L" is passed over.
    int LogLevel = 0;
    bool PCPAloneMode = false;
    bool ShowMaintenanceButtons = false;
};

// args are the arguments after the program's name.
TRavnportSwitches ReadRavnportSwitches(const std::vector<std::string>& args);

} // namespace kv
