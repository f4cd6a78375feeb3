// An adviser's own configuration in an office's shared base folder: per-user mode, in which each
// adviser's menu and modules read the CONFIG.INI of the adviser's folder below the users' folder.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Gives the adviser (1 to 3 letters or digits, upper-cased) a configuration of their own in the
// multi-user base folder base: brugerdir + initials + "/CONFIG.INI", a copy of the base's
// CONFIG.INI in which the work folder, the interval folder and the working settings database
// (OPSDB) are the adviser's own folder and the sign-on settings (sidstbruger, vislogin,
// vismenu, sidstmodul) are the adviser's; an existing brug_<initials>.mdb of the users' folder
// is copied into it. The base's CONFIG.INI is made to ask for per-user configurations
// (flerbruger=J, citrix=E) unless it does already. Both files are sealed. Refused, with nothing
// written, when the base's CONFIG.INI is missing or its seal does not match, when it names no
// users' folder, and when the adviser has a configuration already. False with the reason in
// error (Danish).
bool CreateAdviserConfiguration(const std::filesystem::path& base, const std::string& initials,
                                std::string& error);

} // namespace kv
