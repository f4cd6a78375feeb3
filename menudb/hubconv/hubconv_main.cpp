// Hubconv: raises the menu database to structure version 2.
#include "menudb/console/console_frame.h"
#include "menudb/hubconv/hubconv.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    kv::TKonvParameter parameter;
    return kv::RunConsoleProgram("Hubconv", arguments, parameter, kv::RunHubconv);
}
