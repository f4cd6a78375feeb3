// The installation check at every program start, and per-user mode (one configuration folder per
// user on a terminal server).
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

namespace {

bool IsJ(char letter) {
    return letter == 'J' || letter == 'j';
}
bool IsE(char letter) {
    return letter == 'E' || letter == 'e';
}

// 0 when the file can be read, else why not. The owner's read bit is looked at as well, so that a
// file no one may read fails the same way for root.
int ReadProblem(const std::string& suitePath) {
    const std::filesystem::path path = ResolvePath(suitePath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if ((st.st_mode & S_IRUSR) == 0)
        return EACCES;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

bool TSuiteConfig::IsPerUserNameValid() const {
    if (!hasPerUserName_) {
        return false;
    }
    const std::size_t length = Utf8ToCp1252(perUserName_).size();
    // The name becomes a folder name: one component, never "." or "..".
    const bool hasSeparator = perUserName_.find_first_of("\\/") != std::string::npos;
    return length >= 1 && length <= 3 && !hasSeparator && PathInside("users", perUserName_).has_value();
}

char TSuiteConfig::GetCitrixLetter() {
    if (!IsFlerbruger()) {
        return '-';
    }
    return CachedLetter(citrix_, "CITRIX", "citrix");
}

bool TSuiteConfig::IsPerUserMode() {
    return !configIniOverride_.empty() && IsE(GetCitrixLetter());
}

bool TSuiteConfig::StartedFromMenu() const {
    return std::find(program_.arguments.begin(), program_.arguments.end(), "/menu") !=
           program_.arguments.end();
}

bool TSuiteConfig::CheckReadable(const std::string& fileName) const {
    const int problem = ReadProblem(fileName);
    if (problem != 0) {
        ShowError(Format("Opsætningsfilen %0:s kan ikke læses: %1:s. Programmet kan ikke starte.",
                         {fileName, FileErrorReason(problem)}));
    }
    return problem == 0;
}

bool TSuiteConfig::CheckInstallation() {
    const std::string sharedName = GetBaseDir() + "CONFIG.INI";
    if (!FileExists(sharedName)) {
        ShowError(Format("%0:s does not exist!", {sharedName}));
        return false;
    }
    // An unreadable file would read as empty and pass as a shared installation.
    if (!CheckReadable(sharedName)) {
        return false;
    }
    const TIniFile shared(ResolvePath(sharedName));
    flerbruger_ = ReadLetter(shared, "SETUP", "flerbruger");
    char perUserLetter = '-';
    if (IsJ(flerbruger_)) {
        citrix_ = ReadLetter(shared, "CITRIX", "citrix");
        perUserLetter = citrix_;
    }
    if (!IsE(perUserLetter)) {
        return true;
    }

    // Per-user configuration asked for without a usable name: said so, and the shared
    // configuration serves (no path is made from the name).
    if (!IsPerUserNameValid()) {
        ShowError("User must be specified (1 to 3 char.) !");
        return true;
    }
    const std::string brugerDir = GetBrugerDir();
    const std::string candidate = brugerDir + perUserName_ + "/CONFIG.INI";
    if (brugerDir.empty() || !FileExists(candidate)) {
        ShowError(Format("%0:s does not exist!", {candidate}));
        return false;
    }
    if (!CheckReadable(candidate)) {
        return false;
    }
    const TIniFile own(ResolvePath(candidate));
    flerbruger_ = ReadLetter(own, "SETUP", "flerbruger");
    if (!IsJ(flerbruger_)) {
        ShowError(Format("\"flerbruger=J\" not specified in %0:s", {candidate}));
        return false;
    }
    citrix_ = ReadLetter(own, "CITRIX", "citrix");
    if (!IsE(citrix_)) {
        ShowError(Format("\"citrix=E\" not specified in %0:s", {candidate}));
        return false;
    }
    SetConfigIniName(candidate);
    return true;
}

} // namespace kv
