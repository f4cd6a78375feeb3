// Connect strings and whole-file copies of the synchroniser's databases.
#include "transfer/pocksync/database_files.h"

#include "datalayer/odbc/connect_string.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "transfer/pocksync/config_folders.h"

#include <system_error>

namespace kv::pocksync {

// SuiteFile turns the suite path into the real file first, as SQLite knows neither drive letters
// nor the case-insensitive rule here.
std::string buildJetConnectionString(const std::string& path) {
    return SQLiteConnectString(SuiteFile(path));
}

void copyFileContents(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::string bytes;
    // The source is read completely before the target is touched. The error number gives the
    // message text and is also passed on in the exception.
    if (const int error = ReadWholeFile(source, bytes); error != 0)
        throw EInOutError(source.string() + ": " + std::generic_category().message(error), error);
    ReplaceFileContents(target, bytes);
}

} // namespace kv::pocksync
