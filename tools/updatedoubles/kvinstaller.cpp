// A module installer's double: appends its argument to KORVANE_INSTALLER_LOG, raises
// [INSTALLATION] Version of the registration file KORVANE_INSTALLER_RG to
// KORVANE_INSTALLER_VERSION (when both are set) and exits with KORVANE_INSTALLER_EXIT (0).
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ini_file.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    if (const std::string log = Env("KORVANE_INSTALLER_LOG"); !log.empty()) {
        std::ofstream out(log, std::ios::app | std::ios::binary);
        out << (argc > 1 ? argv[1] : "") << '\n';
    }
    const std::string reg = Env("KORVANE_INSTALLER_RG");
    const std::string version = Env("KORVANE_INSTALLER_VERSION");
    if (!reg.empty() && !version.empty())
        kv::TIniFile(reg).WriteString("INSTALLATION", "Version", version);
    const std::string code = Env("KORVANE_INSTALLER_EXIT");
    return code.empty() ? 0 : std::atoi(code.c_str());
}
