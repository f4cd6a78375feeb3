// The data layer told where the suite's databases are: each data source's connect string from
// CONFIG.INI, and whether SQLite files go through unixODBC's driver.
#pragma once

#include <optional>
#include <string>

namespace kv {

class TODBCLayer;

// The connect string of a data source from CONFIG.INI, or none when it names no such source.
std::optional<std::string> SuiteConnectString(const std::string& dsn, const std::string& uid,
                                              const std::string& pwd);

void UseSuiteConnectStrings(TODBCLayer& odbc);

} // namespace kv
