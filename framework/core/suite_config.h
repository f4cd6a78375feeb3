// The suite's configuration layer: base directory, CONFIG.INI folders and settings, per-user mode,
// ODBC connect strings, the menu log and the language choice, each read once per process.
//
// Every path here is a suite path (backslashes, "C:\" = the home folder; see platform/win_path.h),
// and every folder ends with a backslash unless it is empty. Open files through ResolvePath.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_error_reason.h"

namespace kv {

class TIniFile;

// What the configuration needs to know of the running program.
struct SuiteProgram {
    std::string fileName;                // the program file's name without folder ("menu", "mark")
    std::vector<std::string> arguments;  // command-line arguments after the program's own name
    bool insideLibrary = false;          // code of a library deliverable: no message boxes
    std::optional<std::string> userName; // the login name from the environment

    // The running process: its file name, /proc/self/cmdline and USERNAME, or USER when
    // USERNAME is unset.
    static SuiteProgram FromProcess(bool insideLibrary = false);

    // The menu program alone looks for the base directory under HKEY_LOCAL_MACHINE as well.
    bool IsMenuProgram() const;
};

struct LanguageChoice {
    int language = 0;
    int subLanguage = 0;
};

// One process's configuration: its caches fill on first use and are kept for the process's life.
class TSuiteConfig {
public:
    explicit TSuiteConfig(SuiteProgram program);
    TSuiteConfig(const TSuiteConfig&) = delete;
    TSuiteConfig& operator=(const TSuiteConfig&) = delete;

    const SuiteProgram& Program() const { return program_; }

    // Paths and folders (suite_paths.cpp).
    // Raises EKvFatalErr (KvSysError) when the folder does not exist; later calls return it.
    std::string GetBaseDir();
    // "C:" (the home folder) for a base folder written without drive letter.
    std::string GetBaseDrive();
    std::string GetConfigDir();
    std::string GetConfigIniName();
    void SetConfigIniName(const std::string& name);
    std::string GetBrugerDir();
    std::string GetNormerDir();
    std::string GetEjendomDir();
    std::string GetArbejdDir();
    std::string GetUserBrugerDir();
    std::string GetUserArbejdDir();
    std::string GetModuleDir(const std::string& moduleKey);
    // Empty when the number is not -2 to 11 or the module has no MODULER entry.
    std::string ModuleRegFileName(int moduleNumber);
    int ModuleMinimumWindowsRes(int moduleNumber);
    // Index 0 to 4 as BackupFolderNames; empty for any other index.
    std::string GetBackupFolder(int index);
    // Raises EKvFatalErr when member or sub would lead outside the properties' folder.
    std::string GetPropertySubDir(const std::string& member, const std::string& sub);
    std::string StartFileName(const std::string& moduleKey);
    std::string StartFileOption(int n, const std::string& moduleKey);
    // "key=value" lines of the start file's FAGMENU_<moduleKey>, in file order.
    std::vector<std::string> StartFileFagmenu(const std::string& moduleKey);

    // Settings of CONFIG.INI (suite_settings.cpp).
    int GetLogLevel();
    char GetFlerbruger();
    bool IsFlerbruger();
    char GetNodewayFlag();
    bool IsNodeway();
    char GetFaellesDatabase();
    char GetSuperbruger();
    std::string GetLastUser();
    bool GetVisLogin();
    bool GetVisMenu();
    int GetLastModule();
    int GetBackupInterval();
    // Each writes its key into the current CONFIG.INI and re-seals the file; true when sealed.
    // False, with the reason in SetupWriteError(), when the file cannot be written (read-only,
    // its folder gone, a full disk) or sealed; nothing is raised. SetLastUser and SetLastModule
    // leave what GetLastUser and GetLastModule answer unchanged.
    bool SetLastUser(const std::string& initials);
    bool SetVisLogin(bool show);
    bool SetVisMenu(bool show);
    bool SetLastModule(int number);
    // Why the last setter answered false, in Danish for the user; empty after one that succeeded.
    const std::string& SetupWriteError() const { return setupWriteError_; }

    // Per-user name and installation check (suite_installation.cpp).
    bool HasPerUserName() const { return hasPerUserName_; }
    const std::string& GetPerUserName() const { return perUserName_; }
    bool IsPerUserNameValid() const;
    char GetCitrixLetter();
    bool IsPerUserMode();
    bool CheckInstallation();
    bool StartedFromMenu() const;

    // ODBC connect strings (odbc_connect_strings.cpp). Nothing here ever logs a connect string.
    bool GetODBCConnectString(std::string& dest, const std::string& name, const std::string& defaultUid,
                              const std::string& defaultPwd);
    void ForgetConnectStrings();
    // CONFIG.INI [ODBC] SQLiteThroughODBC=1 (or Ja): SQLite files through unixODBC and the
    // SQLite3 driver instead of the data layer's own SQLite connection. Read at each call.
    bool SQLiteThroughODBC();

    // Language choice (language_settings.cpp).
    std::string LanguageIniName();
    bool LanguageIniExists();
    LanguageChoice GetLastLanguage(bool forShow);

    // The menu log menulog.txt (menu_log.cpp).
    bool IsMenuLogOn() const { return menuLogOn_; }
    // Raises EInOutError when the line cannot be written.
    void WriteMenuLog(const std::string& text);
    void SetMenuLogOn(bool on);
    void WriteInstallationLog();
    void LogOSVersion();

private:
    TIniFile ConfigIni();
    std::string CachedFolder(std::string& cache, const char* section, const char* key);
    char CachedLetter(char& cache, const char* section, const char* key);
    // The first character of the value; '-' when the value is empty or absent.
    static char ReadLetter(const TIniFile& ini, const char* section, const char* key);
    bool ReadJaNej(const char* key);
    bool WriteSetupValue(const char* key, const std::string& value);
    void ShowError(const std::string& text) const;
    // False, after its message, when the CONFIG.INI cannot be read.
    bool CheckReadable(const std::string& fileName) const;
    std::string MenuLogName();

    SuiteProgram program_;
    std::string baseDir_;
    std::string configIniOverride_;
    std::string perUserName_;
    bool hasPerUserName_ = false;

    std::string brugerDir_;
    std::string normerDir_;
    std::string ejendomDir_;
    std::string arbejdDir_;
    std::string moduleKey_;
    std::string moduleDir_;
    std::vector<std::string> backupFolders_;

    // '-' = not read yet, and the value of an absent key.
    char flerbruger_ = '-';
    char nodeway_ = '-';
    char faellesDatabase_ = '-';
    char superbruger_ = '-';
    char citrix_ = '-';
    std::optional<int> logLevel_;
    std::optional<bool> visLogin_;
    std::optional<bool> visMenu_;
    std::optional<int> lastModule_;
    int backupInterval_ = 0;
    std::string lastUser_;

    bool connectStringsRead_ = false;
    std::vector<std::pair<std::string, std::string>> connectStrings_;

    bool menuLogOn_ = false;
    std::string menuLogFile_; // empty: menulog.txt in the base directory
    std::string setupWriteError_;
};

// The process's configuration. Each program sets it up at start; until then it is made from
// the running process (SuiteProgram::FromProcess) on first use.
TSuiteConfig& SuiteConfig();
TSuiteConfig& SetUpSuiteConfig(SuiteProgram program);
// Drops the process's configuration (tests).
void ResetSuiteConfig();

// The process configuration's answers, for callers that need no other.
std::string GetBaseDir();
std::string GetBaseDrive();
std::string GetConfigDir();
std::string GetConfigIniName();
std::string GetBrugerDir();
std::string GetNormerDir();
std::string GetEjendomDir();
std::string GetArbejdDir();
std::string GetUserBrugerDir();
std::string GetUserArbejdDir();
std::string GetModuleDir(const std::string& moduleKey);
std::string GetPropertySubDir(const std::string& member, const std::string& sub);
std::string StartFileName(const std::string& moduleKey);
bool HasPerUserName();
std::string GetPerUserName();
bool IsPerUserMode();
bool CheckInstallation();
bool StartedFromMenu();
bool GetODBCConnectString(std::string& dest, const std::string& name, const std::string& defaultUid,
                          const std::string& defaultPwd);
void WriteMenuLog(const std::string& text);

// Small text helpers of the configuration's callers.
// "ja" or "nej".
std::string BoolToJaNej(bool b);
// The text before the first sep (all of s when there is none); s keeps what follows sep.
std::string SplitAtSeparator(std::string& s, char sep);
// The initials of a user file name "brug_<initials>.mdb": characters 6 to 8, up to the first ".".
std::string InitialsFromUserFileName(std::string_view fileName);

// The suite's registry key (BaseDirectory, LogEnabled).
inline constexpr const char* SuiteRegistryKey = "\\Software\\QV\\KV30";

// Keys of the backup folders in section SIKKERHEDSKOPIERING, by GetBackupFolder's index.
inline constexpr std::array<const char*, 5> BackupFolderNames = {"admin", "arbejd", "bruger", "ejendom",
                                                                 "normer"};

} // namespace kv
