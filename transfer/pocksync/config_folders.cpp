// The base directory and CONFIG.INI's folders, read with the synchroniser's own helpers.
#include "transfer/pocksync/config_folders.h"

#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/win_path.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/util_messages.h"

#include <system_error>

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

// Given to ReadString as the default, so a missing key does not raise: the caller receives this
// text in place of a folder.
constexpr const char* MissingValue = "Fejl i CONFIG.INI";

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Whether a file of the name exists, readable or not.
bool Exists(const fs::path& file) {
    // symlink_status does not follow a link, so a link with no target counts as existing.
    // CONFIG.INI is then reported as unreadable and not as missing.
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

// Readable as a file; mode bits without the owner's read permission count as unreadable, for
// root as well.
bool Readable(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // status follows links, and a folder of the name fails here because it is not a regular file.
    if (ec || !fs::is_regular_file(status) ||
        (status.permissions() & fs::perms::owner_read) == fs::perms::none)
        return false;
    // The mode bits alone do not prove that reading works, so the file is really read and its
    // bytes dropped.
    std::string bytes;
    return ReadWholeFile(file, bytes) == 0;
}

// CONFIG.INI for reading: raises when it exists and cannot be read.
TIniFile ReadableConfigIni(const fs::path& file) {
    // A missing file passes, and each value then comes out as its default. A caller that needs the
    // file must test for it first.
    if (Exists(file) && !Readable(file))
        throw EKvUtilError("Fejl: Der er fejl i filen Config.ini");
    return TIniFile(file);
}

} // namespace

fs::path SuiteFile(std::string_view suitePath) {
    // "\CONFIG.INI" becomes "C:\CONFIG.INI", and a lone "\" becomes "C:\". A path that starts with
    // two separators is passed on unchanged.
    if (!suitePath.empty() && suitePath[0] == '\\' && (suitePath.size() == 1 || !IsSeparator(suitePath[1])))
        return ResolvePath("C:" + std::string(suitePath));
    return ResolvePath(suitePath);
}

std::string readBaseDirectory() {
    std::string directory = "C:/KorvaneW/";
    if (const auto value =
            TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30").ReadString("BaseDirectory"))
        directory = WithTrailingSeparator(*value);
    std::error_code ec;
    if (!fs::is_directory(SuiteFile(directory), ec)) {
        ShowUtilMessage("Unable to find KV3.0 directory: " + directory);
        // With this value configIniPath gives "\CONFIG.INI", which SuiteFile places on drive C:.
        return "\\";
    }
    return directory;
}

std::string configIniPath() {
    return readBaseDirectory() + "CONFIG.INI";
}

void readConfigDirectories(std::string& ejendomdir, std::string& normerdir, std::string& arbejddir,
                           std::string& markdir) {
    // The path is resolved once and kept, because each call of configIniPath reads the registry
    // again and may show the message again.
    const fs::path file = SuiteFile(configIniPath());
    if (!Exists(file))
        throw EKvUtilError("Fejl: Filen Config.ini kan ikke findes");
    // Both checks come before the first assignment, so when either raises the four texts are as
    // the caller left them.
    const TIniFile ini = ReadableConfigIni(file);
    ejendomdir = ini.ReadString("EJENDOM", "ejendomdir", MissingValue);
    normerdir = ini.ReadString("NORMER", "normerdir", MissingValue);
    arbejddir = ini.ReadString("ARBEJD", "arbejddir", MissingValue);
    markdir = ini.ReadString("MODULER", "mark", MissingValue);
}

std::string readDatabaseDirectory() {
    // Unlike readConfigDirectories, this does not treat a missing file as an error but gives the
    // default.
    return ReadableConfigIni(SuiteFile(configIniPath()))
        .ReadString("Databaser", "database", "C:\\Korvanew\\arbejd\\admin");
}

std::string readModuleDirectory(const std::string& module) {
    return WithTrailingSeparator(TIniFile(SuiteFile(configIniPath())).ReadString("MODULER", module, ""));
}

} // namespace kv::pocksync
