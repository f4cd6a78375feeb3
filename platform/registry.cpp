// The registry substitute: a key "\Software\<vendor>\<product>" is an ini file in an XDG folder.
#include "platform/registry.h"

#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Maps a registry key to an ini file and section, and reads or writes one value there per call.
// Each read or write works out the location anew from the stored root and key, so changes to the
// environment variables take effect on the next call and no file stays open in the object. The
// boolean methods go through the string ones, and a refused key ends as an empty result or false,
// not as an exception. An unset variable counts as an empty one.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

fs::path RootFolder(RegistryRoot root) {
    const std::string testDir = Env("KORVANE_REGISTRY_DIR");
    if (!testDir.empty()) {
        return fs::path(testDir) /
               (root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE");
    }
    // The machine root ignores the XDG variables; only the test folder above moves it.
    if (root == RegistryRoot::LocalMachine) {
        return "/etc/xdg";
    }
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    const fs::path config = Env("XDG_CONFIG_HOME");
    // An unset variable gives an empty path, which is not absolute either, so it takes the default
    // too.
    return config.is_absolute() ? config : HomeFolder() / ".config";
}

struct KeyFile {
    fs::path file;
    std::string section;
};

// The ini file and section of a key; empty for a key outside \Software or one whose names
// would leave the root folder.
std::optional<KeyFile> KeyLocation(RegistryRoot root, const std::string& key) {
    // Empty parts are dropped, so leading, trailing and doubled separators do not matter.
    // "\Software\QV\KV30" gives Software, QV, KV30 and ends as QV/KV30.ini with section KV30.
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find_first_of("\\/", pos);
        if (end == std::string::npos) {
            end = key.size();
        }
        if (end > pos) {
            parts.push_back(key.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    // The size test comes first because front() on an empty list is undefined.
    if (parts.size() < 2 || !AnsiSameText(parts.front(), "Software")) {
        return std::nullopt;
    }
    for (const std::string& part : parts) {
        if (part == "." || part == ".." || part.find('\0') != std::string::npos) {
            return std::nullopt;
        }
    }
    // Registry keys ignore case, so an existing folder or file of another spelling is the key's.
    fs::path path = RootFolder(root);
    // Starts after "Software" and stops before the last part, which names the file.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        path /= parts[i];
    }
    path /= parts.back() + ".ini";
    return KeyFile{ResolveNativePath(path), parts.back()};
}

} // namespace

TRegistry::TRegistry(RegistryRoot root, const std::string& key) : root_(root), key_(key) {}

std::optional<std::string> TRegistry::ReadString(const std::string& name) const {
    const auto location = KeyLocation(root_, key_);
    if (!location) {
        return std::nullopt;
    }
    const TIniFile ini(location->file);
    // Tested first so that an existing empty value is told apart from a missing one.
    if (!ini.ValueExists(location->section, name)) {
        return std::nullopt;
    }
    return ini.ReadString(location->section, name, "");
}

std::optional<bool> TRegistry::ReadBool(const std::string& name) const {
    const auto text = ReadString(name);
    if (!text) {
        return std::nullopt;
    }
    const auto value = IniTextToInt(*text);
    if (!value) {
        return std::nullopt;
    }
    // Any integer but zero is true, -1 included; text that is no integer gave an empty result
    // above.
    return *value != 0;
}

bool TRegistry::ValueExists(const std::string& name) const {
    return ReadString(name).has_value();
}

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
    const auto location = KeyLocation(root_, key_);
    if (!location) {
        return false;
    }
    std::error_code ec;
    // The folder has to exist before the ini file is written. An existing one is no error, and
    // failures arrive in ec instead of being thrown.
    fs::create_directories(location->file.parent_path(), ec);
    if (ec) {
        return false;
    }
    try {
        TIniFile ini(location->file);
        ini.WriteString(location->section, name, value);
        return true;
    } catch (const EInOutError&) {
        // Only I/O errors become false; other exceptions pass on to the caller.
        return false;
    }
}

bool TRegistry::WriteBool(const std::string& name, bool value) {
    return WriteString(name, value ? "1" : "0");
}

} // namespace kv
