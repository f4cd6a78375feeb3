// Setting up the configuration of a process: its program, per-user name and log switch.
#include "framework/core/suite_config.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "datalayer/general/user_message_hooks.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// The login name is taken as the profile API took it: at most 9 characters, a longer one is none.
constexpr std::size_t kMaxUserNameLength = 9;

// A variable that is set but empty gives an empty string, not nothing. An empty USERNAME therefore
// still keeps USER from being asked.
std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// The static is made at the first call, so it is ready even for code that runs before main. It is
// returned by reference so that callers can fill, replace or reset the one pointer.
std::unique_ptr<TSuiteConfig>& ProcessConfig() {
    static std::unique_ptr<TSuiteConfig> config;
    return config;
}

} // namespace

SuiteProgram SuiteProgram::FromProcess(bool insideLibrary) {
    SuiteProgram program;
    program.fileName = ProgramFileName();
    program.insideLibrary = insideLibrary;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::size_t start = all.find('\0'); // skip the program's own name
    // Each argument ends with a zero byte. For "menu\0-ukb\0" start is 4 and end is 9, which gives
    // "-ukb"; start then becomes 9, and as 10 is not below the size of 10 the loop ends. An empty
    // argument is kept as an empty string, and an unreadable file gives no arguments.
    while (start != std::string::npos && start + 1 < all.size()) {
        const std::size_t end = all.find('\0', start + 1);
        program.arguments.push_back(all.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        start = end;
    }
    // Linux shells set USER; USERNAME is the Windows name and wins when both exist.
    program.userName = EnvironmentValue("USERNAME");
    if (!program.userName) {
        program.userName = EnvironmentValue("USER");
    }
    return program;
}

bool SuiteProgram::IsMenuProgram() const {
    return AnsiSameText(fileName, "menu");
}

TSuiteConfig::TSuiteConfig(SuiteProgram program) : program_(std::move(program)) {
    for (const std::string& argument : program_.arguments) {
        const std::string upper = AnsiUpperCase(argument);
        // "-ukb" becomes "-UKB" and yields "KB". A bare "-u" has no name and is passed over, and
        // the first argument that fits decides.
        if (upper.size() > 2 && (upper[0] == '-' || upper[0] == '/') && upper[1] == 'U') {
            perUserName_ = upper.substr(2);
            hasPerUserName_ = true;
            break;
        }
    }
    // An argument wins over the login name. The length is measured in Windows-1252, where a letter
    // like ø is one byte, so it counts characters; a login name of 10 is ignored, not cut short.
    if (!hasPerUserName_ && program_.userName &&
        Utf8ToCp1252(*program_.userName).size() <= kMaxUserNameLength) {
        perUserName_ = *program_.userName;
        // An empty login name counts as no name at all.
        hasPerUserName_ = !perUserName_.empty();
    }

    const TRegistry registry(RegistryRoot::CurrentUser, SuiteRegistryKey);
    // When the value is absent the log stays off, the default of menuLogOn_.
    if (const std::optional<bool> logEnabled = registry.ReadBool("LogEnabled")) {
        menuLogOn_ = *logEnabled;
    }
}

TIniFile TSuiteConfig::ConfigIni() {
    // A new object is made at each call, so what a caller reads is the file as it is now; any
    // caching is done by the methods that use it.
    return TIniFile(ResolvePath(GetConfigIniName()));
}

void TSuiteConfig::ShowError(const std::string& text) const {
    // Inside a library the message is dropped without a trace, so the caller's return value has to
    // carry the failure.
    if (!program_.insideLibrary) {
        KvError(text);
    }
}

TSuiteConfig& SuiteConfig() {
    std::unique_ptr<TSuiteConfig>& config = ProcessConfig();
    // A program that calls SetUpSuiteConfig later replaces what is made here, along with all it
    // has cached, so that call belongs before the first use.
    if (!config) {
        config = std::make_unique<TSuiteConfig>(SuiteProgram::FromProcess());
    }
    return *config;
}

TSuiteConfig& SetUpSuiteConfig(SuiteProgram program) {
    // The former configuration is destroyed here. References obtained earlier from SuiteConfig or
    // SetUpSuiteConfig must not be used afterwards.
    ProcessConfig() = std::make_unique<TSuiteConfig>(std::move(program));
    return *ProcessConfig();
}

void ResetSuiteConfig() {
    ProcessConfig().reset();
}

// This and the functions below pass on to the process's one configuration, so they share its
// caches, and the first of them to be called may be what creates it.
std::string GetBaseDir() {
    return SuiteConfig().GetBaseDir();
}
std::string GetBaseDrive() {
    return SuiteConfig().GetBaseDrive();
}
std::string GetConfigDir() {
    return SuiteConfig().GetConfigDir();
}
std::string GetConfigIniName() {
    return SuiteConfig().GetConfigIniName();
}
std::string GetBrugerDir() {
    return SuiteConfig().GetBrugerDir();
}
std::string GetNormerDir() {
    return SuiteConfig().GetNormerDir();
}
std::string GetEjendomDir() {
    return SuiteConfig().GetEjendomDir();
}
std::string GetArbejdDir() {
    return SuiteConfig().GetArbejdDir();
}
std::string GetUserBrugerDir() {
    return SuiteConfig().GetUserBrugerDir();
}
std::string GetUserArbejdDir() {
    return SuiteConfig().GetUserArbejdDir();
}
std::string GetModuleDir(const std::string& moduleKey) {
    return SuiteConfig().GetModuleDir(moduleKey);
}
// The exception for a member or sub-folder that leads outside passes through to the caller;
// PropertyFile relies on catching it.
std::string GetPropertySubDir(const std::string& member, const std::string& sub) {
    return SuiteConfig().GetPropertySubDir(member, sub);
}
std::string StartFileName(const std::string& moduleKey) {
    return SuiteConfig().StartFileName(moduleKey);
}
bool HasPerUserName() {
    return SuiteConfig().HasPerUserName();
}
std::string GetPerUserName() {
    return SuiteConfig().GetPerUserName();
}
bool IsPerUserMode() {
    return SuiteConfig().IsPerUserMode();
}
bool CheckInstallation() {
    return SuiteConfig().CheckInstallation();
}
bool StartedFromMenu() {
    return SuiteConfig().StartedFromMenu();
}
bool GetODBCConnectString(std::string& dest, const std::string& name, const std::string& defaultUid,
                          const std::string& defaultPwd) {
    return SuiteConfig().GetODBCConnectString(dest, name, defaultUid, defaultPwd);
}
// With the log off this does nothing; with it on, a line that cannot be written raises EInOutError
// here too.
void WriteMenuLog(const std::string& text) {
    SuiteConfig().WriteMenuLog(text);
}

} // namespace kv
