// ODBC connect strings of CONFIG.INI section ODBCConnectStrings, completed with the caller's user
// and any password that is set. A connect string may hold a password: nothing here logs or shows one.
#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

constexpr const char* kSection = "ODBCConnectStrings";

} // namespace

bool TSuiteConfig::GetODBCConnectString(std::string& dest, const std::string& name,
                                        const std::string& defaultUid, const std::string& defaultPwd) {
    if (!connectStringsRead_) {
        const TIniFile ini = ConfigIni();
        if (!ini.Exists()) {
            return false;
        }
        for (const std::string& key : ini.ReadSection(kSection)) {
            connectStrings_.emplace_back(key, ini.ReadString(kSection, key, ""));
        }
        connectStringsRead_ = true;
    }
    for (const auto& [key, value] : connectStrings_) {
        if (!AnsiSameText(key, name)) {
            continue;
        }
        dest = WithLogin(value, defaultUid, defaultPwd);
        return true;
    }
    return false;
}

bool TSuiteConfig::SQLiteThroughODBC() {
    const TIniFile ini = ConfigIni();
    if (!ini.Exists()) {
        return false;
    }
    const std::string value = AnsiUpperCase(ini.ReadString("ODBC", "SQLiteThroughODBC", ""));
    return value == "1" || value == "JA" || value == "YES" || value == "TRUE";
}

void TSuiteConfig::ForgetConnectStrings() {
    connectStringsRead_ = false;
    connectStrings_.clear();
}

} // namespace kv
