// The suite's folders: base directory, configuration folder, CONFIG.INI folders, module folders
// and registration files, backup folders and start files.
#include <algorithm>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Works out the suite's folders and the names of files in them. The base folder comes from the
// registry or this default; CONFIG.INI lies there or, in per-user mode, in the user's own folder,
// and names the remaining folders. Answers are kept in the object, so the time of the first call
// decides which file they come from: CheckInstallation asks for brugerdir before it sets the
// user's CONFIG.INI, and the shared value stays. Folders read from settings end with a separator
// or are empty, so file names are appended directly.
constexpr const char* kDefaultBaseDir = "C:/KorvaneW/";

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// An empty value counts as no value, so that GetBaseDir goes on to its next choice instead of
// taking an empty folder.
std::optional<std::string> RegistryBaseDirectory(RegistryRoot root) {
    const std::optional<std::string> value = TRegistry(root, SuiteRegistryKey).ReadString("BaseDirectory");
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return WithTrailingSeparator(*value);
}

// The hook may be unset; then nothing is shown and GetBaseDir carries on in the same way.
void WarnUnreadableBaseDirectory(const char* rootName) {
    if (MessageHooks().warning) {
        MessageHooks().warning(
            Translate("¤0 Fejl i Korvane"),
            Format(Translate("¤0 Det lykkedes ikke at aflæse placering af konfigurationsfilerne i %s"),
                   {rootName}));
    }
}

} // namespace

std::string SplitAtSeparator(std::string& s, char sep) {
    const std::size_t at = s.find(sep);
    std::string head = s.substr(0, at);
    // One more than the position takes the separator along. When there is none, npos is passed on
    // as it is, since npos + 1 wraps round to 0 and would erase nothing; the whole text is then
    // the head and s ends up empty.
    s.erase(0, at == std::string::npos ? at : at + 1);
    return head;
}

// The first five bytes are skipped without a look at what they are, and up to three characters
// before the next dot are taken: brug_abcd.mdb gives "abc", brug_ab.mdb gives "ab".
std::string InitialsFromUserFileName(std::string_view fileName) {
    if (fileName.size() <= 5) {
        return {};
    }
    // File names are UTF-8: three characters, not three bytes (brug_æøå.mdb is "æøå").
    std::string initials;
    int characters = 0;
    for (std::size_t i = 5; i < fileName.size() && fileName[i] != '.'; ++i) {
        const auto byte = static_cast<unsigned char>(fileName[i]);
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte
        // letter is copied whole. The loop ends at the first byte of the fourth character.
        if ((byte & 0xC0) != 0x80 && ++characters > 3) {
            break;
        }
        initials += fileName[i];
    }
    return initials;
}

std::string TSuiteConfig::GetBaseDir() {
    if (!baseDir_.empty()) {
        return baseDir_;
    }
    std::string dir = kDefaultBaseDir;
    const std::optional<std::string> user = RegistryBaseDirectory(RegistryRoot::CurrentUser);
    // A program other than the menu takes the current user's folder as it stands and does not ask
    // the machine's root; whether the folder exists is tested at the end.
    if (!program_.IsMenuProgram()) {
        if (user) {
            dir = *user;
        }
    } else {
        bool found = false;
        if (user) {
            dir = *user;
            found = DirectoryExists(dir);
            if (!found) {
                WarnUnreadableBaseDirectory("HKEY_CURRENT_USER");
            }
        }
        // Reached both when the current user has no value and when the folder named there is
        // missing.
        if (!found) {
            if (const std::optional<std::string> machine =
                    RegistryBaseDirectory(RegistryRoot::LocalMachine)) {
                dir = *machine;
                if (!DirectoryExists(dir)) {
                    WarnUnreadableBaseDirectory("HKEY_LOCAL_MACHINE");
                    dir = kDefaultBaseDir;
                }
            }
        }
    }
    // Kept even when missing, so that only the first call raises.
    baseDir_ = dir;
    if (!DirectoryExists(dir)) {
        KvSysError("Unable to find KV3.0 directory: " + dir);
    }
    return baseDir_;
}

std::string TSuiteConfig::GetBaseDrive() {
    const std::string dir = GetBaseDir();
    if (dir.size() >= 2 && dir[1] == ':') {
        return dir.substr(0, 2);
    }
    // A UNC name: "\\server\share".
    if (dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
        const auto separator = [](char c) { return IsSeparator(c); };
        // The search starts behind the two leading separators: the first hit ends the server name,
        // the second the share, so "\\srv\data\kv\" gives "\\srv\data". With no second separator
        // the whole name is returned.
        auto end = std::find_if(dir.begin() + 2, dir.end(), separator);
        if (end != dir.end()) {
            end = std::find_if(end + 1, dir.end(), separator);
        }
        return std::string(dir.begin(), end);
    }
    // A Linux folder has no drive: the suite's files "on the base drive" go to the home folder,
    // which is what drive C: stands for.
    return "C:";
}

std::string TSuiteConfig::GetConfigDir() {
    if (IsPerUserMode()) {
        return GetBrugerDir() + perUserName_ + "/";
    }
    return GetBaseDir();
}

// Can be called before anything is read from CONFIG.INI: while no name has been set, IsPerUserMode
// is false without asking for the citrix letter, so finding the file does not depend on its
// contents.
std::string TSuiteConfig::GetConfigIniName() {
    if (!configIniOverride_.empty()) {
        return configIniOverride_;
    }
    return GetConfigDir() + "CONFIG.INI";
}

// Folders already kept in the object are not dropped, so they stay those of the former file. A
// name set here is also one of the two conditions for per-user mode.
void TSuiteConfig::SetConfigIniName(const std::string& name) {
    configIniOverride_ = name;
}

// An empty cache means "not read yet", so a missing or empty entry is looked up again at each
// call, while a folder once found is kept.
std::string TSuiteConfig::CachedFolder(std::string& cache, const char* section, const char* key) {
    if (cache.empty()) {
        cache = WithTrailingSeparator(ConfigIni().ReadString(section, key, ""));
    }
    return cache;
}

std::string TSuiteConfig::GetBrugerDir() {
    return CachedFolder(brugerDir_, "BRUGER", "brugerdir");
}
std::string TSuiteConfig::GetNormerDir() {
    return CachedFolder(normerDir_, "NORMER", "normerdir");
}
std::string TSuiteConfig::GetEjendomDir() {
    return CachedFolder(ejendomDir_, "EJENDOM", "ejendomdir");
}
std::string TSuiteConfig::GetArbejdDir() {
    return CachedFolder(arbejdDir_, "ARBEJD", "arbejddir");
}

std::string TSuiteConfig::GetUserBrugerDir() {
    if (IsPerUserMode()) {
        return GetBrugerDir() + perUserName_ + "/";
    }
    return GetBrugerDir();
}

// In per-user mode this is the same folder as GetUserBrugerDir, whatever arbejddir says.
std::string TSuiteConfig::GetUserArbejdDir() {
    if (IsPerUserMode()) {
        return GetBrugerDir() + perUserName_ + "/";
    }
    return GetArbejdDir();
}

// Keeps one module's folder at a time: asking for another key replaces it, and going back reads
// the file again. Keys that differ only in case share the kept answer.
std::string TSuiteConfig::GetModuleDir(const std::string& moduleKey) {
    if (moduleDir_.empty() || !AnsiSameText(moduleKey_, moduleKey)) {
        moduleKey_ = moduleKey;
        moduleDir_ = WithTrailingSeparator(ConfigIni().ReadString("MODULER", moduleKey, ""));
    }
    return moduleDir_;
}

// Module numbers can be negative (-2 is menu), so the range is checked before the number is used
// as an index. An unknown number and a module without a folder both give an empty name.
std::string TSuiteConfig::ModuleRegFileName(int moduleNumber) {
    if (moduleNumber < TModuleKeys::Low || moduleNumber > TModuleKeys::High) {
        return {};
    }
    const std::string key(ModuleKeys[moduleNumber]);
    const std::string dir = GetModuleDir(key);
    if (dir.empty()) {
        return {};
    }
    return dir + key + ".RG";
}

// The default also serves when the number is unknown, the module has no folder or the file lacks
// the entry.
int TSuiteConfig::ModuleMinimumWindowsRes(int moduleNumber) {
    constexpr int kDefaultMinimum = 30;
    const std::string name = ModuleRegFileName(moduleNumber);
    if (name.empty()) {
        return kDefaultMinimum;
    }
    return TIniFile(ResolvePath(name)).ReadInteger("RESSOURCER", "Minimum_WindowsRes", kDefaultMinimum);
}

// The list is filled in one go, in the order of BackupFolderNames, with empty places for missing
// entries so that the index still fits. Unlike the single folders, an empty one is therefore not
// read again.
std::string TSuiteConfig::GetBackupFolder(int index) {
    if (backupFolders_.empty()) {
        const TIniFile ini = ConfigIni();
        for (const char* key : BackupFolderNames) {
            backupFolders_.push_back(WithTrailingSeparator(ini.ReadString("SIKKERHEDSKOPIERING", key, "")));
        }
    }
    if (index < 0 || index >= static_cast<int>(backupFolders_.size())) {
        return {};
    }
    return backupFolders_[static_cast<std::size_t>(index)];
}

// Member and sub are checked as one path, so a climb in either of them is refused with
// EKvFatalErr. The folder itself need not exist.
std::string TSuiteConfig::GetPropertySubDir(const std::string& member, const std::string& sub) {
    const std::string dir = GetEjendomDir();
    // The member number comes from the user or a file: it must not lead out of the folder.
    if (!PathInside(NativePath(dir), member + "/" + sub)) {
        throw EKvFatalErr("Ugyldig ejendomsmappe: " + member + "/" + sub);
    }
    return dir + member + "/" + sub + "/";
}

std::string TSuiteConfig::StartFileName(const std::string& moduleKey) {
    return GetConfigDir() + moduleKey + ".STR";
}

// A missing start file and a missing option both give an empty text. The file is opened at each
// call, so changes to it are seen.
std::string TSuiteConfig::StartFileOption(int n, const std::string& moduleKey) {
    const TIniFile startFile(ResolvePath(StartFileName(moduleKey)));
    if (!startFile.Exists()) {
        return {};
    }
    return startFile.ReadString("OPTIONER", "option" + std::to_string(n), "");
}

// Gives the section's lines as "key=value" texts, such as "mark1=Marker,,1"; without a start file
// the list is empty.
std::vector<std::string> TSuiteConfig::StartFileFagmenu(const std::string& moduleKey) {
    const TIniFile startFile(ResolvePath(StartFileName(moduleKey)));
    if (!startFile.Exists()) {
        return {};
    }
    return startFile.ReadSectionValues("FAGMENU_" + moduleKey);
}

} // namespace kv
