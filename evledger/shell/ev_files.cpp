// File and ini helpers.
#include "evledger/shell/ev_files.h"

#include "platform/ini_file.h"

namespace kv {

namespace fs = std::filesystem;

void ReadIniString(const fs::path& fileName, const std::string& section, const std::string& key, std::string& value) {
    try {
        value = TIniFile(fileName).ReadString(section, key, "");
    } catch (const std::exception&) {
        // Clears what the caller passed in, so an old value is not mistaken for one that was read.
        value.clear();
    }
}

void WriteIniString(const fs::path& fileName, const std::string& section, const std::string& key,
                    const std::string& value) {
    TIniFile(fileName).WriteString(section, key, value);
}

bool DeleteFileForced(const fs::path& fileName) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing.
    if (!fs::exists(fs::symlink_status(fileName, ec))) {
        return true;
    }
    fs::permissions(fileName, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(fileName, ec);
    // Errors from the two calls above are ignored; what is on disk decides the answer.
    return !fs::exists(fs::symlink_status(fileName, ec));
}

bool ForceDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An ordinary file with that name gives false.
    return fs::is_directory(dir, ec);
}

void CollapseBackslashes(const std::string& path, std::string& result) {
    const bool network = path.rfind("\\\\", 0) == 0;
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') {
            ++i;
        }
    }
    // The loop has also halved the leading pair, so one backslash is put back. Since result is
    // assigned last, it may be the same string as path.
    result = network ? "\\" + out : out;
}

} // namespace kv
