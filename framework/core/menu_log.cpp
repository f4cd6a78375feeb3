// The menu's text log menulog.txt: one line per event, stamped with the date and time.
#include <sys/utsname.h>

#include <cerrno>
#include <fstream>

#include "datalayer/general/file_helpers.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "platform/format_settings.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/registry.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Appends stamped lines to the menu's text log and switches that log on and off. Lines pass
// through WriteMenuLog, which returns at once while menuLogOn_ is false. SetMenuLogOn stores the
// switch in the registry and, when switching on, ties the log to the configuration folder, copies
// the former log aside, empties the file and writes the opening lines through the same
// WriteMenuLog.
constexpr const char* kMenuLogFile = "menulog.txt";

// The leading number of each dot-separated part of a kernel release ("6.1.0-18-amd64").
int VersionPart(const std::string& release, int index) {
    // For "6.1.0-18-amd64" and index 2 this skips two dots, reads "0" and stops at the hyphen. A
    // release with too few dots answers 0.
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = release.find('.', at);
        if (at == std::string::npos) {
            return 0;
        }
        ++at;
    }
    int value = 0;
    // The bound is tested before another digit is taken, so value ends at 999999 at most and
    // cannot overflow an int.
    while (at < release.size() && release[at] >= '0' && release[at] <= '9' && value < 100000) {
        value = value * 10 + (release[at] - '0');
        ++at;
    }
    return value;
}

} // namespace

std::string TSuiteConfig::MenuLogName() {
    // Bound before per-user mode is known: the base directory until SetMenuLogOn binds it again.
    return menuLogFile_.empty() ? GetBaseDir() + kMenuLogFile : menuLogFile_;
}

void TSuiteConfig::WriteMenuLog(const std::string& text) {
    if (!menuLogOn_) {
        return;
    }
    const std::string name = MenuLogName();
    // Binary mode keeps the CR LF exactly as written below; append mode creates a missing file and
    // leaves earlier lines in place.
    std::ofstream file(ResolvePath(name), std::ios::binary | std::ios::app);
    if (!file) {
        throw EInOutError("Cannot open " + name, errno);
    }
    const FormatSettings& settings = DefaultFormatSettings();
    const std::string stamp =
        FormatDateTime(settings.shortDateFormat + " " + settings.longTimeFormat, Now(), settings);
    file << Utf8ToCp1252(stamp + " " + text) << "\r\n";
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // tested next.
    file.close();
    if (!file) {
        throw EInOutError("Cannot write " + name, errno);
    }
}

void TSuiteConfig::SetMenuLogOn(bool on) {
    if (!on) {
        // This must come before the flag falls, since WriteMenuLog drops everything once it is
        // false.
        WriteMenuLog("Log stopped");
    }
    // The flag has to be up before "Log started" and the lines after it, or they would be dropped.
    menuLogOn_ = on;
    TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteBool("LogEnabled", on);
    if (!on) {
        return;
    }
    const std::string dir = GetConfigDir();
    menuLogFile_ = dir + kMenuLogFile;
    // A missing log has nothing to keep.
    (void)SafeCopyFile(menuLogFile_, dir + "menulog.old", false);
    std::ofstream fresh(ResolvePath(menuLogFile_), std::ios::binary | std::ios::trunc);
    if (!fresh) {
        throw EInOutError("Cannot create " + menuLogFile_, errno);
    }
    fresh.close();
    WriteMenuLog("Log started");
    WriteInstallationLog();
    LogOSVersion();
}

void TSuiteConfig::WriteInstallationLog() {
    std::string line = std::string("Nodeway: ") + (IsNodeway() ? "ja." : "nej.") + " Citrix: ";
    if (IsPerUserMode()) {
        line += "ja. Bruger = " + perUserName_;
    } else {
        const TIniFile ini(ResolvePath(GetConfigDir() + "CONFIG.INI"));
        line += "nej. Bruger = " + ini.ReadString("SETUP", "sidstbruger", "(ikke angivet)");
    }
    WriteMenuLog(line);
}

void TSuiteConfig::LogOSVersion() {
    utsname name{};
    // Without an answer from the system the line is left out; the log itself goes on.
    if (::uname(&name) != 0) {
        return;
    }
    const std::string release = name.release;
    WriteMenuLog(Format("OS = %s - Version = %d.%d.%d - Win32CSDVersion = <%s>",
                        {name.sysname, VersionPart(release, 0), VersionPart(release, 1),
                         VersionPart(release, 2), name.version}));
}

} // namespace kv
