// The suite's base directory, CONFIG.INI and the folders it names, as the synchroniser reads
// them without the framework: texts are suite paths (UTF-8, either separator), opened by the
// case-insensitive rule.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::pocksync {

// The suite's module identifiers -2 to 11; the synchroniser uses "mark".
inline constexpr std::array<const char*, 14> ModuleNames{
    "menu",    "gammel menu", "part3",    "zuvuroza", "kvaeg", "mark",     "svin",
    "bygning", "anden",       "kommunik", "faelles",  "avl",   "evledger", "bidragsb"};

// The file or folder of a suite path; a path that starts with a single "\" lies on the current
// drive, which is drive C: (the home folder).
std::filesystem::path SuiteFile(std::string_view suitePath);

// The current user's "\Software\QV\KV30" value "BaseDirectory", default "C:\KorvaneW\". A
// folder that does not exist is shown through the message hook and gives "\".
std::string readBaseDirectory();
// readBaseDirectory() + "CONFIG.INI".
std::string configIniPath();

// EJENDOM ejendomdir, NORMER normerdir, ARBEJD arbejddir and MODULER mark as written, each
// "Fejl i CONFIG.INI" when missing. Raises EKvUtilError "Fejl: Filen Config.ini kan ikke findes"
// or "Fejl: Der er fejl i filen Config.ini" (the file exists but cannot be read).
void readConfigDirectories(std::string& ejendomdir, std::string& normerdir, std::string& arbejddir,
                           std::string& markdir);
// Databaser database, default "C:\Korvanew\arbejd\admin"; raises EKvUtilError when CONFIG.INI
// exists but cannot be read.
std::string readDatabaseDirectory();
// MODULER <module> with a trailing separator; empty when not set. Read anew at every call.
std::string readModuleDirectory(const std::string& module);

} // namespace kv::pocksync
