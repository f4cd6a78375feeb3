// Ledgnum: the members' economy numbers from their economy databases into the menu database.
#include "menudb/console/console_frame.h"
#include "menudb/ledgnum/ledgnum.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    kv::TLedgnumParameter parameter;
    return kv::RunConsoleProgram("Ledgnum", arguments, parameter,
                                 [&parameter] { kv::RunLedgnum(parameter); });
}
