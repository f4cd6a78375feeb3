// The last language chosen for showing texts and for the program's functions (CONFIG.INI section SPROG).
#include "framework/core/suite_config.h"
#include "platform/ini_file.h"
#include "platform/win_path.h"

namespace kv {

std::string TSuiteConfig::LanguageIniName() {
    return GetConfigDir() + "CONFIG.INI";
}

bool TSuiteConfig::LanguageIniExists() {
    return FileExists(LanguageIniName());
}

LanguageChoice TSuiteConfig::GetLastLanguage(bool forShow) {
    LanguageChoice choice;
    if (!LanguageIniExists()) {
        return choice;
    }
    const TIniFile ini(ResolvePath(LanguageIniName()));
    choice.language = ini.ReadInteger("SPROG", forShow ? "Last_ShowLanguage" : "Last_FunctionLanguage", 0);
    choice.subLanguage =
        ini.ReadInteger("SPROG", forShow ? "Last_ShowSubLanguage" : "Last_FunctionSubLanguage", 0);
    if (choice.subLanguage == 0) {
        choice.subLanguage = 1;
    }
    return choice;
}

} // namespace kv
