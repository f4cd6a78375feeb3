// The data layer told where the suite's databases are: each data source's connect string from
// CONFIG.INI, and whether SQLite files go through unixODBC's driver.
#pragma once

namespace kv {

class TODBCLayer;

void UseSuiteConnectStrings(TODBCLayer& odbc);

} // namespace kv
