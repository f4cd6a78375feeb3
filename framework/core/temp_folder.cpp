// Finding the temporary folder.
#include "framework/core/temp_folder.h"

#include <filesystem>
#include <system_error>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/suite_config.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

// Asks the system first and turns to the configuration folder only when that gives no existing
// folder; the error_code overloads keep a failed lookup from throwing before the second choice is
// tried.
std::string GetTempFolder() {
    std::error_code ec;
    const fs::path system = fs::temp_directory_path(ec);
    if (!ec && fs::is_directory(system, ec))
        return (system / "").string();
    const std::string own = SuiteConfig().GetConfigDir() + "Temp";
    if (DirectoryExists(own))
        return (ResolvePath(own) / "").string();
    throw EKvFatalErr("Unable to find the path to the temporary files");
}

} // namespace kv
