// The options of CONFIG.INI section SETUP: read once and kept, and the menu's setters, which re-seal the
// file.
#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/missing_values.h"
#include "framework/core/suite_config.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Serves the options of section SETUP from values kept in the object. A getter reads the file only
// while its kept value still shows the unread state. Every setter goes through WriteSetupValue,
// which writes the key, seals the file again and leaves the reason for a failure in
// setupWriteError_. SetVisLogin and SetVisMenu also change the kept value; SetLastUser and
// SetLastModule do not, so their getters go on answering a value already read.
constexpr const char* kSetup = "SETUP";

bool IsJ(char letter) {
    return letter == 'J' || letter == 'j';
}

} // namespace

std::string BoolToJaNej(bool b) {
    return b ? "ja" : "nej";
}

// Only the first letter counts, so "ja" gives 'j'. A missing key and an empty value both give '-'.
char TSuiteConfig::ReadLetter(const TIniFile& ini, const char* section, const char* key) {
    const std::string value = ini.ReadRaw(section, key, "");
    return value.empty() ? '-' : value.front();
}

char TSuiteConfig::CachedLetter(char& cache, const char* section, const char* key) {
    // '-' also marks a letter not read yet, so a missing or empty key is looked up again on each
    // call.
    if (cache == '-') {
        cache = ReadLetter(ConfigIni(), section, key);
    }
    return cache;
}

int TSuiteConfig::GetLogLevel() {
    if (!logLevel_) {
        logLevel_ = ConfigIni().ReadInteger(kSetup, "loglevel", 0);
    }
    return *logLevel_;
}

char TSuiteConfig::GetFlerbruger() {
    return CachedLetter(flerbruger_, kSetup, "flerbruger");
}
bool TSuiteConfig::IsFlerbruger() {
    return IsJ(GetFlerbruger());
}
char TSuiteConfig::GetNodewayFlag() {
    return CachedLetter(nodeway_, kSetup, "nodeway");
}
bool TSuiteConfig::IsNodeway() {
    return IsJ(GetNodewayFlag());
}
char TSuiteConfig::GetFaellesDatabase() {
    return CachedLetter(faellesDatabase_, kSetup, "faellesdatabase");
}
char TSuiteConfig::GetSuperbruger() {
    return CachedLetter(superbruger_, kSetup, "superbruger");
}

std::string TSuiteConfig::GetLastUser() {
    if (IsPerUserMode()) {
        return perUserName_;
    }
    if (lastUser_.empty()) {
        lastUser_ = ConfigIni().ReadString(kSetup, "sidstbruger", "");
    }
    return lastUser_;
}

bool TSuiteConfig::ReadJaNej(const char* key) {
    // Only the exact lower-case "nej" is false; "NEJ", an empty value and a missing key are true.
    return ConfigIni().ReadString(kSetup, key, "") != "nej";
}

bool TSuiteConfig::GetVisLogin() {
    if (!visLogin_) {
        visLogin_ = ReadJaNej("vislogin");
    }
    return *visLogin_;
}

bool TSuiteConfig::GetVisMenu() {
    if (!visMenu_) {
        visMenu_ = ReadJaNej("vismenu");
    }
    return *visMenu_;
}

int TSuiteConfig::GetLastModule() {
    if (!lastModule_) {
        lastModule_ = ConfigIni().ReadInteger(kSetup, "sidstmodul", MissingInt);
    }
    return *lastModule_;
}

int TSuiteConfig::GetBackupInterval() {
    // 0 marks the interval as unread, so a 0 in the file is never kept and is read again on the
    // next call.
    if (backupInterval_ == 0) {
        backupInterval_ = ConfigIni().ReadInteger(kSetup, "backupinterval", 180000);
    }
    return backupInterval_;
}

bool TSuiteConfig::WriteSetupValue(const char* key, const std::string& value) {
    const std::string file = GetConfigIniName();
    try {
        ConfigIni().WriteString(kSetup, key, value);
    } catch (const EInOutError& e) {
        const std::string reason =
            IsReadOnlyFile(ResolvePath(file)) ? "filen er skrivebeskyttet" : FileErrorReason(e.Code());
        setupWriteError_ = Format("Indstillingen kan ikke gemmes i %0:s: %1:s", {file, reason});
        return false;
    }
    int ioError = 0;
    try {
        // The seal follows the write because the write has changed the file. When sealing fails,
        // the new value is already in the file although the answer is false.
        SealIniFile(file, ioError);
    } catch (const EInOutError& e) {
        // A code of 0 would pass for success in the test below, so it is turned into EIO.
        ioError = e.Code() != 0 ? e.Code() : EIO;
    }
    if (ioError != 0) {
        setupWriteError_ = Format("%0:s kan ikke forsegles: %1:s", {file, FileErrorReason(ioError)});
        return false;
    }
    setupWriteError_.clear();
    return true;
}

bool TSuiteConfig::SetLastUser(const std::string& initials) {
    return WriteSetupValue("sidstbruger", initials);
}

bool TSuiteConfig::SetVisLogin(bool show) {
    // Kept before the write, so GetVisLogin answers the new choice even when the file cannot be
    // written.
    visLogin_ = show;
    return WriteSetupValue("vislogin", BoolToJaNej(show));
}

bool TSuiteConfig::SetVisMenu(bool show) {
    visMenu_ = show;
    return WriteSetupValue("vismenu", BoolToJaNej(show));
}

bool TSuiteConfig::SetLastModule(int number) {
    return WriteSetupValue("sidstmodul", std::to_string(number));
}

} // namespace kv
