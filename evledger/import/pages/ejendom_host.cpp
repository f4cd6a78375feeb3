// The property pages' host.
#include "evledger/import/pages/ejendom_host.h"

#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

// Works out where the disk import and export look: the drive folders come from the ini file, and
// an export falls back step by step when its drive is not there. A drive without a setting stays
// an empty path, which OfferedDriveFolder relies on to skip it.
void ReadDiskDrives(TEjendomHost& host, const std::filesystem::path& evledgerIni) {
    const TIniFile ini(evledgerIni);
    const std::string a = ini.ReadString("Udlaes", "drevA", "");
    const std::string b = ini.ReadString("Udlaes", "drevB", "");
    host.DriveA = a.empty() ? std::filesystem::path() : ResolvePath(a);
    host.DriveB = b.empty() ? std::filesystem::path() : ResolvePath(b);
}

std::filesystem::path OfferedDriveFolder(const TEjendomHost& host, const std::filesystem::path& drive) {
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (!drive.empty() && std::filesystem::is_directory(drive, ec)) {
        return drive;
    }
    const std::vector<std::filesystem::path> media = host.RemovableMedia ? host.RemovableMedia()
                                                                         : std::vector<std::filesystem::path>{};
    return media.empty() ? HomeFolder() : media.front();
}

} // namespace kv
