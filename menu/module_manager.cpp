// Starting the modules and following them through their states and stop files.
#include "menu/module_manager.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/program_switches.h"
#include "framework/controls/framework_messages.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "menu/module_number.h"
#include "menu/program_update.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/free_space.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// How long the menu's end waits for its modules' processes to end.
constexpr int EndWaitMs = 10000;

// The text goes through Translate and then to code page 1252 in MakeLock, so the lock carries it
// in the menu's language and not as it is written here.
constexpr const char* ActiveLockType = "¤1 Aktiv";

// The result has at least one part: an empty text gives one empty part, and "a,,b" gives "a", ""
// and "b". Callers rely on this when they read parts[0] without looking at the size; the later
// parts they must check for.
std::vector<std::string> SplitCommas(const std::string& value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// Moves a level letter one step: "D" becomes "E" and "P" becomes "D", while other values pass
// through unchanged. Each match returns at once, so a "P" is not carried on to "E".
std::string Conv(const std::string& x) {
    if (AnsiSameText(x, "D"))
        return "E";
    if (AnsiSameText(x, "P"))
        return "D";
    return x;
}

// Splits at spaces only and drops empty words, so "  a   b " gives "a" and "b". Quotes have no
// meaning here: a quoted argument with a space in it becomes two words.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

void MenuLog(const std::string& text) {
    TSuiteConfig& config = SuiteConfig();
    if (config.IsMenuLogOn())
        config.WriteMenuLog(text);
}

// Opens the configuration anew at each call, so the languages in a start file are those set when
// that file is written, not those from the menu's own start.
TIniFile ConfigIni() {
    return TIniFile(ResolvePath(SuiteConfig().GetConfigIniName()));
}

// An entry that is present but empty comes back from the ini file as an empty text, so the default
// is needed here as well as in the ReadString call.
char FirstLetter(const std::string& text, char def) {
    return text.empty() ? def : text[0];
}

constexpr uint64_t MB = 1024 * 1024;

// A "\\server\share" folder is not on this machine: its space is not weighed.
bool IsNetworkPath(const std::string& path) {
    // Both leading characters must be the same separator: "\\server\share" and "//server/share"
    // count, a single leading slash is a local path.
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[1] == path[0];
}

// The drive letter of a suite path, else the path itself: what the disk question names.
std::string DriveName(const std::string& path) {
    // "c:\data" gives "C"; "/srv/data" has no drive letter and is given back whole.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    return path;
}

} // namespace

// Builds the measuring functions ResourcesAccepted uses. They all answer in whole megabytes,
// rounded down, and give no value when the system cannot tell, which the caller takes as no reason
// to stop a start.
TResourceProbe SystemResources() {
    TResourceProbe probe;
    probe.totalRam = []() -> std::optional<uint64_t> {
        struct sysinfo info {};
        if (sysinfo(&info) != 0)
            return std::nullopt;
        // The kernel counts totalram in blocks of mem_unit bytes. The widening to 64 bits must
        // come before the multiplication, or a large memory could overflow where unsigned long is
        // 32 bits.
        return static_cast<uint64_t>(info.totalram) * info.mem_unit / MB;
    };
    probe.availableRam = []() -> std::optional<uint64_t> {
        std::ifstream in("/proc/meminfo");
        std::string key;
        uint64_t kb = 0, total = 0;
        std::string unit;
        bool found = false;
        while (in >> key >> kb) {
            // Takes the rest of the line, normally the "kB". Some lines of this file have no unit,
            // and reading it as a word would then swallow the next line's key.
            std::getline(in, unit);
            // Free swap counts as available too. With 3145728 kB available and 1048576 kB of free
            // swap the sum is 4194304 kB, which is returned as 4096 MB.
            if (key == "MemAvailable:" || key == "SwapFree:") {
                total += kb;
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
        return total / 1024;
    };
    probe.freeDisk = [](const std::filesystem::path& folder) -> std::optional<uint64_t> {
        const std::optional<TFreeSpace> space = FreeSpaceOf(folder);
        if (!space)
            return std::nullopt;
        return space->bytes / MB;
    };
    return probe;
}

// Fills the module from its registration file and replaces what was read before. Missing entries
// fall back to values that demand nothing: no command, no menu lines and minimums of 0, which
// ResourcesAccepted skips.
void TModule::ReadRegFile() {
    const TIniFile reg(ResolvePath(Directory + Key + ".RG"));
    Caption = reg.ReadString("START", "menunavn", "");
    ProgramType = AnsiSameText(reg.ReadString("START", "programtype", "ingen"), "KV30") ? 2 : 0;
    Command.clear();
    if (ProgramType == 2) {
        Command = reg.ReadString("START", "Kommando", "");
        if (Command.size() > 100)
            Command.resize(100);
    }
    MinimumRam = reg.ReadInteger("RESSOURCER", "minimum_ram", 0);
    // Without an entry of its own the demand on available memory equals the demand on installed
    // memory, so a file that names only minimum_ram = 512 also asks for 512 MB available.
    MinimumRamAvail = reg.ReadInteger("RESSOURCER", "minimum_ram_avail", MinimumRam);
    MinimumDisk = reg.ReadInteger("RESSOURCER", "minimum_disk", 0);
    MenuLines.clear();
    for (const std::string& key : reg.ReadSection("FAGMENU")) {
        const std::vector<std::string> parts = SplitCommas(reg.ReadString("FAGMENU", key, ""));
        const std::string a = parts.size() > 1 ? parts[1] : "";
        const std::string b = parts.size() > 2 ? parts[2] : "";
        // The stored value has three fields even when the file gave fewer, as missing ones become
        // empty. "Plan,D,P" is stored as "Plan,E,D" for program type 2 and as "Plan,E,P" for the
        // others, whose third field is not converted.
        const std::string value = parts[0] + "," + Conv(a) + "," + (ProgramType == 2 ? Conv(b) : b);
        MenuLines.emplace_back(key, value);
    }
}

// Writes this module's part of another module's start file, shaped by the user's level. From a
// stored "Plan,E,D" of program type 2, level E gets "Plan,D" and every other level "Plan,E". For
// the other types level E gets the whole value and the rest get "Plan,D". A level of 0, when no
// user is set, counts as not E.
void TModule::WriteModuleEntries(TIniFile& ini, char level) const {
    ini.WriteString("MODULER", Key, Caption + (ProgramType == 2 ? "" : ",D"));
    const std::string section = "FAGMENU_" + Key;
    ini.EraseSection(section);
    for (const auto& [key, value] : MenuLines) {
        const std::vector<std::string> parts = SplitCommas(value);
        const std::string& caption = parts[0];
        std::string entry;
        if (ProgramType == 2)
            entry = caption + "," +
                    (level == 'E' ? (parts.size() > 2 ? parts[2] : "") : (parts.size() > 1 ? parts[1] : ""));
        else
            entry = level == 'E' ? value : caption + ",D";
        ini.WriteString(section, key, entry);
    }
}

// Reads the setup and the list of modules once. The modules are held by pointer, so a TModule
// keeps its address while the list grows, and the references used throughout this class stay good.
TModuleManager::TModuleManager(ipc::Endpoint& window, ODBCdbCl* menuDb, TMenuWindowHooks hooks)
    : window_(window), menuDb_(menuDb), hooks_(std::move(hooks)) {
    const TIniFile config = ConfigIni();
    delayNextModule_ = config.ReadInteger("SETUP", "DelayNextModule", 0);
    dataDrive_ = FirstLetter(config.ReadString("SETUP", "kv2datadrev", "C"), 'C');
    programDrive_ = FirstLetter(config.ReadString("SETUP", "kv2programdrev", "C"), 'C');
    for (const std::string& key : config.ReadSection("MODULER")) {
        // The menu has its own entry in the same section; it is not a module that can be started
        // or followed.
        if (key == "menu")
            continue;
        auto module = std::make_unique<TModule>();
        module->Key = key;
        module->Directory = WithTrailingSeparator(config.ReadString("MODULER", key, ""));
        module->ReadRegFile();
        modules_.push_back(std::move(module));
    }
    TProgramUpdate update;
    std::error_code ec;
    // When the path of the running program cannot be read, the error goes into ec and an empty
    // path is passed on instead of an exception leaving the constructor.
    if (CheckProgramUpdate(config, update))
        programUpdatePending_ =
            StartUpdateDaemon(window_, update, std::filesystem::read_symlink("/proc/self/exe", ec).string());
}

// Only asks the modules to close and does not wait for them; an end that must wait goes through
// CloseAllAndWait.
TModuleManager::~TModuleManager() {
    CloseAllModules();
}

// The key must match exactly, upper and lower case included, and nullptr means there is no such
// module. The pointer stays owned by modules_.
TModule* TModuleManager::Find(const std::string& key) {
    for (auto& module : modules_)
        if (module->Key == key)
            return module.get();
    return nullptr;
}

std::string TModuleManager::StartFilePath(const std::string& key) const {
    return SuiteConfig().GetConfigDir() + key + ".STR";
}

// Writes what the module reads when it starts or is shown again. StartModule must have set
// MenuChoice and MemberNo, taken the lock and only then called this, and the launch or the show
// request must come after it, as the module would otherwise read the previous start's file.
void TModuleManager::WriteStartFile(const TModule& module) {
    TSuiteConfig& config = SuiteConfig();
    const std::string path = StartFilePath(module.Key);
    const std::filesystem::path file = ResolvePath(path);
    std::error_code ec;
    // The file is built from nothing, so entries that are written only at times, such as "vindue"
    // or those of the user and the member, cannot remain from an earlier start.
    std::filesystem::remove(file, ec);
    const char level = user_ != nullptr ? user_->defaultniveau[0] : 0;
    // The level is 0 without a user; the repeat count of 0 then gives an empty text instead of a
    // null character in the log.
    MenuLog(Format("Skriver startfil %s. Bruger = %s, Niveau = %s",
                   {path, user_ != nullptr ? Cp1252ToUtf8(user_->initialer) : std::string(),
                    std::string(level != 0 ? 1 : 0, level)}));
    TIniFile ini(file);
    const TIniFile configIni = ConfigIni();
    const bool haveConfig = configIni.Exists();
    // Sublanguages have 1 as their lowest value: a stored or missing 0 is written as "1", while
    // for a main language 0 stays "0".
    const auto language = [&](const char* key, bool sub) {
        const int value = haveConfig ? configIni.ReadInteger("SPROG", key, 0) : 0;
        return std::to_string(sub && value == 0 ? 1 : value);
    };
    ini.WriteString("START", "interfaceversion", "1");
    ini.WriteString("START", "windowshandle", std::to_string(window_.Id()));
    ini.WriteString("START", "menuvalg", module.MenuChoice);
    // StartedBefore is set first in ModuleReady, so a module whose start failed or timed out is
    // still told at its next try that it is the first time.
    ini.WriteString("START", "foerstegang", module.StartedBefore ? "0" : "1");
    ini.WriteString("START", "maximized", placement_.maximized ? "1" : "0");
    ini.WriteString("START", "kv2datadrev", std::string(1, dataDrive_));
    ini.WriteString("START", "kv2programdrev", std::string(1, programDrive_));
    ini.WriteString("START", "LogLevel", std::to_string(config.GetLogLevel()));
    ini.WriteString("START", "flerbruger", std::string(1, config.GetFlerbruger()));
    ini.WriteString("START", "National_Language", language("Last_ShowLanguage", false));
    ini.WriteString("START", "National_SubLanguage", language("Last_ShowSubLanguage", true));
    ini.WriteString("START", "National_Function", language("Last_FunctionLanguage", false));
    ini.WriteString("START", "National_SubFunction", language("Last_FunctionSubLanguage", true));
    ini.WriteString("START", "import", "N");
    ini.WriteString("START", "export", "N");
    ini.WriteString("START", "faellesdatabase", std::string(1, config.GetFaellesDatabase()));
    ini.WriteString("START", "superbruger", std::string(1, config.GetSuperbruger()));
    ini.WriteString("START", "MinimumRamAvail", std::to_string(module.MinimumRamAvail));
    if (!placement_.maximized)
        ini.WriteString(
            "START", "vindue",
            Format("%d,%d,%d,%d", {placement_.left, placement_.top, placement_.right, placement_.bottom}));
    ini.EraseSection("MODULER");
    for (const auto& other : modules_)
        other->WriteModuleEntries(ini, level);
    if (user_ != nullptr)
        user_->WriteIni(ini, false);
    if (member_ != nullptr)
        member_->WriteIni(ini, false);
    // The seal comes last because it is made over the finished file; an entry written after it
    // would no longer agree with it.
    WriteIniSeal(path);
}

// Builds the lock without taking it; LaasFag does that. Without a menu database there is no lock,
// and the callers go on as if it were granted. For modules 1 and 3 a user whose level is not E
// gets a lock of kind N with no member number, so it is the same lock for every member.
std::unique_ptr<TAdgang> TModuleManager::MakeLock(const TModule& module, const std::string& memberNo) const {
    if (menuDb_ == nullptr)
        return nullptr;
    const int number = ModuleNumberOfKey(module.Key);
    const bool norms = user_ != nullptr && user_->defaultniveau[0] != 'E' && (number == 3 || number == 1);
    TSuiteConfig& config = SuiteConfig();
    return std::make_unique<TAdgang>(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()},
                                     number, norms ? 'N' : 'E', norms ? std::string() : memberNo,
                                     user_ != nullptr ? std::string(user_->initialer) : std::string(),
                                     Utf8ToCp1252(Translate(ActiveLockType)), GetNowTimestamp());
}

// Gives back the present lock and those kept from earlier members, and leaves the module with
// none. A second call therefore does nothing, which matters since several ways of ending a module
// lead here.
void TModuleManager::RemoveLock(TModule& module) {
    if (module.Lock) {
        module.Lock->SletLaas();
        module.Lock.reset();
    }
    for (const std::unique_ptr<TAdgang>& earlier : module.EarlierLocks)
        earlier->SletLaas();
    module.EarlierLocks.clear();
}

void TModuleManager::SayLocked(const TModule& module) {
    if (hooks_.information)
        hooks_.information(Format(Translate("¤0 Det er ikke muligt at starte fagmodul %0:s, da der i "
                                            "øjeblikket er låst for tilgang til "
                                            "dette modul"),
                                  {module.Key}));
}

// Moves a hidden module's lock to another member and keeps the old one, so a module shown on 100,
// then 200, then 100 again ends with Lock on 100 and 200 in EarlierLocks. It returns false only
// when the new lock is refused. A module without a lock goes on without one.
bool TModuleManager::LockForMember(TModule& module, const std::string& memberNo) {
    std::unique_ptr<TAdgang> lock = MakeLock(module, memberNo);
    if (!lock || !module.Lock)
        return true;
    const auto sameRow = [&lock](const std::unique_ptr<TAdgang>& held) {
        return std::strcmp(held->Row().ADG_EMNE, lock->Row().ADG_EMNE) == 0 &&
               std::strcmp(held->Row().ADG_ID, lock->Row().ADG_ID) == 0;
    };
    if (sameRow(module.Lock))
        return true; // the same member, or a lock of the norms whatever the member
    const auto earlier = std::find_if(module.EarlierLocks.begin(), module.EarlierLocks.end(), sameRow);
    if (earlier != module.EarlierLocks.end()) {
        // This member's lock is already held, so the two only change places; asking for it again
        // could meet the module's own row.
        std::swap(module.Lock, *earlier);
        return true;
    }
    // LaasFag answers true when the lock is refused. The new lock is taken before the old one is
    // moved, so a refusal leaves the module with exactly the locks it had.
    if (lock->LaasFag()) {
        SayLocked(module);
        return false;
    }
    module.EarlierLocks.push_back(std::move(module.Lock));
    module.Lock = std::move(lock);
    return true;
}

// Starts a module or shows a hidden one again. True means that the start is under way, not that
// the module is visible: that comes later through ModuleReady and KvMenuMsg. False is also the
// answer for a module that is already starting or visible. Every refusal after the lock is taken
// must give it back.
bool TModuleManager::StartModule(const std::string& key, const std::string& menuChoice) {
    TModule* found = Find(key);
    if (found == nullptr) {
        if (hooks_.error)
            hooks_.error(Format(Translate("¤0 StartModule: - kan ikke finde modul med navnet: %0:s"), {key}));
        return false;
    }
    TModule& module = *found;
    // A module already running resumes with the lock it holds.
    if (module.MState == 1 || module.MState == 2)
        return false;
    const std::string memberNo = member_ != nullptr ? std::string(member_->medlemnummer) : std::string();
    // Shown again, it reads its start file anew and goes on with the member written there.
    if (module.MState == 3) {
        if (!LockForMember(module, memberNo))
            return false;
        module.MenuChoice = menuChoice;
        module.MemberNo = memberNo;
        WriteStartFile(module);
        // MState stays 3 here; HandleIsVisible sets it to 2 when the module reports that it is
        // visible, and hides or closes the one it replaces.
        SendMsg(module, MenuRequestShow);
        return true;
    }
    std::unique_ptr<TAdgang> lock = MakeLock(module, memberNo);
    if (lock && lock->LaasFag()) {
        SayLocked(module);
        return false;
    }
    module.Lock = std::move(lock);
    if (!ResourcesAccepted(module)) {
        RemoveLock(module);
        return false;
    }
    module.MenuChoice = menuChoice;
    module.MemberNo = memberNo;
    WriteStartFile(module);
    // The menu stays greyed out while the module starts. It is opened again below when the launch
    // fails, and by StartEnded or PollModules when the process ends too soon.
    if (hooks_.enable)
        hooks_.enable(false);
    // The wait applies only when a module closed to make way for this one. The condition given to
    // WaitForPosted is never met, so the loop runs its full time in steps of up to 250 ms, during
    // which calls to the menu are still answered.
    if (delayNextModule_ > 0 && !closingModule_.empty()) {
        MenuLog("Venter " + std::to_string(delayNextModule_) + " sekunder med at starte næste fagmodul ");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(delayNextModule_);
        while (std::chrono::steady_clock::now() < until)
            window_.WaitForPosted([](const ipc::Message&) { return false; }, 250);
    }
    if (!Launch(module)) {
        RemoveLock(module); // a start that failed holds nothing
        if (hooks_.enable)
            hooks_.enable(true);
    }
    return module.MState >= 1;
}

// Weighs the module's demands in three steps: too little installed memory only warns, while too
// little available memory or disk space asks the user. Without a question hook the answer to
// either question is no, and the start is refused. A value that cannot be measured counts as
// enough.
bool TModuleManager::ResourcesAccepted(TModule& module) {
    if (module.MinimumRam > 0 && probe_.totalRam && !module.RamWarned) {
        if (const std::optional<uint64_t> total = probe_.totalRam();
            total && *total < uint64_t(module.MinimumRam)) {
            // Installed memory does not change while the menu runs, so the warning comes once for
            // each module and not at every start.
            module.RamWarned = true;
            if (hooks_.warning)
                hooks_.warning(
                    Format(Translate("¤0 Det basale RAM krav er ikke opfyldt. Det anbefales at der er "
                                     "monteret mindst %0:d Mbyte RAM"),
                           {module.MinimumRam}));
        }
    }
    if (module.MinimumRamAvail > 0 && probe_.availableRam) {
        const std::optional<uint64_t> available = probe_.availableRam();
        if (available && *available < uint64_t(module.MinimumRamAvail) &&
            !(hooks_.question &&
              hooks_.question(Translate("¤0 Mængden af RAM er ikke tilstrækkelig. Det anbefales at "
                                        "der skaffes mere RAM (slet filer eller stop programmer). "
                                        "Forsæt?"))))
            return false;
    }
    if (module.MinimumDisk <= 0 || !probe_.freeDisk)
        return true;
    TSuiteConfig& config = SuiteConfig();
    for (const std::string& folder :
         {config.GetUserArbejdDir(), config.GetNormerDir(), config.GetEjendomDir()}) {
        // Folders that are not set or lie on a server are passed over, and so is one whose free
        // space cannot be read.
        if (folder.empty() || IsNetworkPath(folder))
            continue;
        const std::optional<uint64_t> free = probe_.freeDisk(ResolvePath(folder));
        if (!free || *free >= uint64_t(module.MinimumDisk))
            continue;
        const std::string text =
            Translate("¤0 Der er ikke tilstrækkelige plads på harddisken til at afvikle det ønskede modul "
                      "tilfredstillende.") +
            "\r\n" +
            Format(Translate("¤0 Der anbefales mindst %0:d Mbyte ledig diskplads på drev %1:s:"),
                   {module.MinimumDisk, DriveName(folder)}) +
            "\r\n\r\n" + Translate("¤0 Ønskes modulet startet alligevel.");
        // The first folder that is short of space settles the matter: the user's answer is
        // returned and the folders after it are not weighed, so there is at most one disk question
        // for each start.
        return hooks_.question && hooks_.question(text);
    }
    return true;
}

// Starts the process and returns without waiting for it; ModuleReady, the exit watch and the timer
// take over from there. A Command of "Plan.EXE /x" runs exe/Plan in the module's folder with the
// arguments "/menu Plan.EXE /x", as the program's own word is passed on unchanged.
bool TModuleManager::Launch(TModule& module) {
    const std::vector<std::string> words = Words(module.Command);
    std::string program = words.empty() ? std::string() : words[0];
    // The ending is cut off in upper or lower case. The size must be above 4 so that a name
    // consisting of ".EXE" alone does not become empty.
    if (program.size() > 4 && AnsiSameText(program.substr(program.size() - 4), ".EXE"))
        program.resize(program.size() - 4);
    // One kind of separator in what the user reads: the path as the system knows it.
    const std::string path = ResolvePath(module.Directory + "exe/" + program).string();
    std::vector<std::string> args;
    if (IsHelpContextMode())
        args.push_back("/h");
    args.push_back("/menu");
    args.insert(args.end(), words.begin(), words.end());
    TSuiteConfig& config = SuiteConfig();
    if (config.IsPerUserMode())
        args.push_back("/U" + config.GetPerUserName());
    MenuLog("Starter fagmodul " + path);
    // When the process cannot be created, no state has been changed yet; StartModule then gives
    // back the lock and opens the menu again.
    try {
        module.Process = std::make_unique<ipc::ChildProcess>(path, args);
    } catch (const std::exception& e) {
        if (hooks_.error)
            hooks_.error(
                Format(Translate("¤0 Fejl %0:s ved start af modulet: %1:s"), {std::string(e.what()), path}));
        return false;
    }
    // The menu waits for its "ready" in its event loop: a module whose start waits (for another
    // program's files) keeps the menu responsive, however long it says it waits.
    module.ProgramPath = path;
    module.MState = 1;
    module.AwaitingReady = true;
    module.TimedOut = false;
    module.StartDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyTimeoutMs_);
    // The watch lasts beyond the start: it also tells PollModules when a module that has reported
    // its closing finally ends.
    if (hooks_.watchExit && module.Process->ExitFd() >= 0)
        hooks_.watchExit(module.Process->ExitFd(), [this] { PollModules(); });
    LookAgainAt(module.StartDeadline);
    return true;
}

// Sees to it that PollModules runs again by the time given. If a look is already pending and comes
// no later, no new one is set: with one due in 5 seconds, a wish for 30 adds nothing, and
// FollowStart asks again if the start is still going on. An earlier wish sets a second timer, and
// the first then only costs an extra look.
void TModuleManager::LookAgainAt(std::chrono::steady_clock::time_point due) {
    const auto now = std::chrono::steady_clock::now();
    if (!hooks_.after || (lookAgain_ && *lookAgain_ > now && *lookAgain_ <= due))
        return;
    lookAgain_ = due;
    // Rounded up to whole milliseconds: rounded down, the look could come just before the time is
    // reached and would have to be set again.
    hooks_.after(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()), [this] {
        lookAgain_.reset();
        PollModules();
    });
}

// Finds the module that is starting under this process id. One that has timed out is left out, so
// a late "ready" cannot bring back a module that has already been asked to end.
TModule* TModuleManager::Launching(int64_t pid) {
    for (auto& module : modules_)
        if (module->AwaitingReady && !module->TimedOut && module->Process && module->Process->Pid() == pid)
            return module.get();
    return nullptr;
}

// Ends the time-out and records the window. MState stays 1 until the module reports itself
// visible; from here on PollModules treats an exit as that of a started module.
void TModuleManager::ModuleReady(int64_t pid, ipc::WindowId window) {
    TModule* module = Launching(pid);
    if (module == nullptr)
        return;
    module->AwaitingReady = false;
    module->Window = window;
    module->StartedBefore = true;
}

// Moves only the deadline, not the timer. With a time-out of 30 seconds, a report after 20 moves
// the deadline to 50; the look at 30 finds time left and sets the next one.
void TModuleManager::ModuleStillStarting(int64_t pid) {
    TModule* module = Launching(pid);
    if (module == nullptr)
        return;
    module->StartDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyTimeoutMs_);
}

// One step in following a start, called by PollModules for a module that has a process and has not
// yet said "ready". The exit is tested first, so a process that has already ended is not sent a
// signal or counted as timed out now.
void TModuleManager::FollowStart(TModule& module) {
    if (!module.Process->Running()) {
        StartEnded(module);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (module.TimedOut) {
        if (now >= module.EndDeadline)
            module.Process->Kill(SIGKILL); // its end reaches the exit watch
        return;
    }
    if (now < module.StartDeadline) {
        LookAgainAt(module.StartDeadline); // its reports have moved the time-out on
        return;
    }
    // Nothing heard from it within the time-out: asked to end as a logout asks it, so that it ends
    // in order where it can, and killed when it does not.
    MenuLog("Fagmodul " + module.Key + " svarer ikke ved starten og afbrydes");
    module.TimedOut = true;
    module.EndDeadline = now + std::chrono::milliseconds(endGraceMs_);
    module.Process->Kill(SIGTERM);
    LookAgainAt(module.EndDeadline);
}

// Settles a start that ended before "ready". The exit status and the time-out are read first
// because the lines below clear them, and the stop file is written while the module still holds
// its lock. A time-out is told as such whatever the exit status says, since the menu itself ended
// the process.
void TModuleManager::StartEnded(TModule& module) {
    const std::optional<ipc::ExitStatus> status = module.Process->Poll();
    const bool timedOut = module.TimedOut;
    if (timedOut)
        RecordTimedOutStart(module);
    Forget(module);
    module.Process.reset();
    module.MState = 0;
    module.MNextState = 0;
    module.Window = 0;
    module.AwaitingReady = false;
    module.TimedOut = false;
    // Every state is settled before a box, whose event loop may look at the modules again.
    if (hooks_.enable)
        hooks_.enable(true);
    if (timedOut) {
        if (hooks_.error)
            hooks_.error(Translate("¤0 Timeout ved start af modulet:") + module.ProgramPath);
    } else if (status && status->exited && status->code == FailedStartExitCode) {
        // The module refused its start and has told the user why.
        MenuLog("Fagmodul " + module.Key + " kunne ikke starte");
    } else if (hooks_.error) {
        hooks_.error(Format(Translate("¤0 Fejl %0:s ved start af modulet: %1:s"),
                            {status ? status->Describe() : std::string(), module.ProgramPath}));
    }
}

// Leaves a stop file telling that the start timed out, unless the module wrote one itself. The
// module's own is kept only if it is no older than the start file, has a correct seal and says
// resultat 0; an older one belongs to an earlier run. A failure to write is logged and does not
// stop the cleaning up.
void TModuleManager::RecordTimedOutStart(const TModule& module) {
    namespace fs = std::filesystem;
    const std::string stopPath = SuiteConfig().GetConfigDir() + module.Key + ".STP";
    const fs::path stopFile = ResolvePath(stopPath);
    const fs::path startFile = ResolvePath(StartFilePath(module.Key));
    try {
        std::error_code ec;
        if (fs::exists(stopFile, ec) && fs::exists(startFile, ec) &&
            fs::last_write_time(stopFile, ec) >= fs::last_write_time(startFile, ec) && IniSealOk(stopPath) &&
            TIniFile(stopFile).ReadString("STOP", "resultat", "") == "0")
            return; // the module's own, written as it ended
        TIniFile stop(stopFile);
        stop.EraseSection("STOP");
        stop.WriteString("STOP", "resultat", "0");
        stop.WriteString("STOP", "resultattekst",
                         Translate("¤0 Timeout ved start af modulet:") + module.ProgramPath);
        stop.WriteString("STOP", "aktion", "lukned");
        stop.WriteString("STOP", "modulvalg", "menu");
        stop.WriteString("STOP", "menuvalg", "");
        stop.WriteString("STOP", "maximized", "0");
        WriteIniSeal(stopPath);
    } catch (const std::exception& e) {
        MenuLog("Stopfilen " + stopPath + " kunne ikke skrives: " + e.what());
    }
}

// A window of 0 means that the module has not reported one or has ended, and then nothing is sent.
// The call waits for the answer, at most MenuCallTimeoutMs.
bool TModuleManager::SendMsg(TModule& module, int request) {
    if (module.Window == 0)
        return false;
    ipc::Message message;
    message.msg = KV_MENUMSG;
    message.wParam = request;
    return window_.Send(module.Window, message, MenuCallTimeoutMs).Ok();
}

// Finds the sender by its window and passes its report on. Reports from a window that belongs to
// no module are dropped.
void TModuleManager::KvMenuMsg(int64_t state, ipc::WindowId window) {
    bool known = false;
    for (auto& module : modules_)
        known = known || module->Window == window;
    // A module may report from another window than the one it gave with "ready". An unknown window
    // is therefore taken as that of a module past its "ready" but not yet visible; later requests
    // then go to it.
    if (!known)
        for (auto& module : modules_)
            if (module->MState == 1 && !module->AwaitingReady)
                module->Window = window;
    TModule* module = nullptr;
    for (auto& m : modules_)
        if (m->Window == window)
            module = m.get();
    if (module == nullptr)
        return;
    switch (state) {
    case KVST_ISVISIBLE:
        HandleIsVisible(*module);
        break;
    case KVST_CHANGE:
        HandleChange(*module);
        break;
    case KVST_HASCLOSED:
        HandleHasClosed(*module);
        break;
    default:
        if (hooks_.error)
            hooks_.error(Format(Translate("¤0 KvMenuMsg Uknown WParam: %0:s"), {std::to_string(state)}));
    }
}

// Completes a change of module. If A asked to stay resident and started B, A still has MState 2
// and MNextState 3; when B reports itself visible, A is hidden and gets MState 3, and B gets
// MState 2. Waiting for B's report means that the old window stays until the new one is there.
void TModuleManager::HandleIsVisible(TModule& module) {
    if (module.MState != 1 && module.MState != 3)
        return;
    for (auto& other : modules_) {
        if (other.get() == &module || other->MState != 2)
            continue;
        if (other->MNextState == 3) {
            SendMsg(*other, MenuRequestHide);
            other->MState = 3;
            other->MNextState = 0;
        } else if (other->MNextState == 0) {
            MenuLog("Lukker fagmodul " + other->Key);
            SendMsg(*other, MenuRequestClose);
        }
    }
    if (hooks_.hide)
        hooks_.hide();
    module.MState = 2;
    // A value of 2 means that no change is under way. HandleChange sets 3 or 0 when the module is
    // to be hidden or closed, and a visible module still at 2 is left alone by the loop above.
    module.MNextState = 2;
}

// Carries out what a visible module asks for in its stop file. Resident keeps it hidden, overlap
// closes it when the next one is visible, lukned closes it before the next one starts, and afslut
// closes everything and ends the menu. Other words do nothing. The file must pass its seal before
// a single entry is used, except in batch mode.
void TModuleManager::HandleChange(TModule& module) {
    if (module.MState != 2)
        return;
    const std::string stopPath = SuiteConfig().GetConfigDir() + module.Key + ".STP";
    bool sealed = true;
    try {
        sealed = batch_ || IniSealOk(stopPath);
    } catch (const EInOutError& e) {
        // The seal could not be checked (a temporary folder that cannot be used): the file is
        // trusted no more than a wrong seal, and the reason is told.
        if (hooks_.fatal)
            hooks_.fatal(e.Message());
        return;
    }
    if (!sealed) {
        if (hooks_.fatal)
            hooks_.fatal(Format(Translate("¤0 Checksums fejl på Stopfilen fra %0:s"), {module.Key}));
        return;
    }
    const TIniFile stop(ResolvePath(stopPath));
    // A stop file without an action counts as "afslut", which ends the whole menu.
    const std::string aktion = stop.ReadString("STOP", "aktion", "afslut");
    const std::string modulvalg = stop.ReadString("STOP", "modulvalg", "");
    const std::string menuvalg = stop.ReadString("STOP", "menuvalg", "");
    if (stop.ReadString("STOP", "resultat", "1") == "0")
        MenuLog("Fagmodul " + module.Key +
                " kunne ikke fortsætte: " + stop.ReadString("STOP", "resultattekst", ""));
    placement_.maximized = stop.ReadInteger("STOP", "maximized", 0) == 1;
    if (!placement_.maximized) {
        const std::vector<std::string> parts = SplitCommas(stop.ReadString("STOP", "vindue", ""));
        int32_t values[4];
        bool ok = parts.size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i)
            ok = TryStrToInt(parts[i], values[i]);
        // The bounds are replaced only when all four numbers can be read, as in "10,20,810,620";
        // otherwise the previous ones stay and go into the next start file.
        if (ok)
            placement_ = {false, values[0], values[1], values[2], values[3]};
    }
    const bool toMenu = AnsiSameText(modulvalg, "menu");
    if (AnsiSameText(aktion, "resident")) {
        if (!toMenu) {
            // The module stays visible for now; HandleIsVisible reads this 3 and hides it when the
            // other module appears.
            module.MNextState = 3;
            if (!StartModule(modulvalg, menuvalg) && hooks_.error)
                hooks_.error(Format(Translate("¤0 HandleChange, kunne ikke starte modul:%0:s"), {modulvalg}));
        } else {
            if (hooks_.activate)
                hooks_.activate(menuvalg);
            SendMsg(module, MenuRequestHide);
            module.MState = 3;
            module.MNextState = 0;
        }
    } else if (AnsiSameText(aktion, "overlap")) {
        if (toMenu) {
            if (hooks_.activate)
                hooks_.activate(menuvalg);
            MenuLog("Lukker fagmodul " + module.Key);
            SendMsg(module, MenuRequestClose);
            module.MNextState = 0;
        } else if (StartModule(modulvalg, menuvalg)) {
            module.MNextState = 0;
        } else if (hooks_.error) {
            hooks_.error(Format(Translate("¤0 HandleChange, kunne ikke starte modul:%0:s"), {modulvalg}));
        }
    } else if (AnsiSameText(aktion, "lukned")) {
        // The next module is only noted here and is started by FinishClosed once this one has
        // ended. With a key in closingModule_ that start also waits DelayNextModule seconds; going
        // to the menu leaves it empty.
        closingModule_ = toMenu ? std::string() : module.Key;
        nextModule_ = modulvalg;
        nextMenuChoice_ = menuvalg;
        if (hooks_.show)
            hooks_.show();
        if (!toMenu && hooks_.enable)
            hooks_.enable(false);
        module.MNextState = 0;
        MenuLog("Lukker fagmodul " + module.Key);
        SendMsg(module, MenuRequestClose);
        // The window number is copied because module.Window goes back to 0 when the module is
        // finished, while the function below may still be asked afterwards.
        const ipc::WindowId window = module.Window;
        if (hooks_.frontWhile && window != 0)
            hooks_.frontWhile([window] { return ipc::WindowExists(window); });
    } else if (AnsiSameText(aktion, "afslut")) {
        module.MNextState = 0;
        CloseAllModules();
        closeMenuAfter_ = true;
    }
}

void TModuleManager::HandleHasClosed(TModule& module) {
    MenuLog("Fagmodul " + module.Key + " har lukket");
    // The module's files go back as its process ends: until then it keeps its lock, and what
    // comes next (the menu's end, the next module) waits for the exit watch set at its launch.
    if (module.Process && module.Process->Running()) {
        // PollModules sees this mark when the process has ended and calls FinishClosed then.
        module.ClosedReported = true;
        return;
    }
    FinishClosed(module);
}

// Decides what follows a closed module: the menu's end, the next module or the menu itself, in
// that order. The state is saved and cleared before any hook is called, so whatever runs from a
// hook already finds the module ended.
void TModuleManager::FinishClosed(TModule& module) {
    Forget(module);
    const uint8_t state = module.MState;
    module.MState = 0;
    module.MNextState = 0;
    module.Window = 0;
    // A module at 0 has been settled before, so a second report does not start the next module or
    // open the menu twice.
    if (state == 0)
        return;
    if (state == 1) {
        if (hooks_.show)
            hooks_.show();
        return;
    }
    if (closeMenuAfter_) {
        // The menu ends after its modules have: each is waited for, so none is left a zombie
        // while the menu closes.
        CloseAllAndWait(EndWaitMs);
        if (hooks_.close)
            hooks_.close();
        return;
    }
    if (!nextModule_.empty()) {
        // Copied and cleared before the start, so that the next module to close does not find the
        // same choice and start it once more.
        const std::string next = nextModule_, choice = nextMenuChoice_;
        nextModule_.clear();
        StartNext(next, choice);
        return;
    }
    if (hooks_.activate)
        hooks_.activate({});
}

// Gives back what the menu holds for the module but leaves MState and Window to the caller. It
// must run only when the process has ended or the module has finished with its files, as other
// users can take the locks from here on.
void TModuleManager::Forget(TModule& module) {
    RemoveLock(module);
    if (module.Process)
        module.Process->Poll(); // reaped: no zombie stays while the menu goes on
    module.ClosedReported = false;
}

void TModuleManager::StartNext(const std::string& key, const std::string& menuChoice) {
    if (AnsiSameText(key, "menu")) {
        if (hooks_.activate)
            hooks_.activate(menuChoice);
        return;
    }
    const int index = PictureIndexOfKey(key);
    // A key without a picture has a negative index; the module is started all the same, but not
    // shown as the last one.
    if (index >= 0 && hooks_.lastModule)
        hooks_.lastModule(index);
    StartModule(key, menuChoice);
}

// Runs from the exit watches and the timer and looks at every module, since neither says which one
// it concerns. Starting modules go to FollowStart, those that reported their closing to
// FinishClosed, and those that ended without a word are cleared here. A module already at 0
// without an open report is passed over, so repeated looks do no harm.
void TModuleManager::PollModules() {
    for (auto& module : modules_) {
        if (module->AwaitingReady && module->Process) {
            FollowStart(*module);
            continue;
        }
        if (!module->Process || (module->MState == 0 && !module->ClosedReported) ||
            module->Process->Running())
            continue;
        if (module->ClosedReported) {
            FinishClosed(*module);
            continue;
        }
        // Gone without its last report, in whatever state: it holds nothing any more, and a menu
        // that waited for it (greyed out while it started) is usable again.
        const uint8_t state = module->MState;
        Forget(*module);
        module->MState = 0;
        module->MNextState = 0;
        module->Window = 0;
        // A hidden module, state 3, can end without the menu coming forward, as another window is
        // in use then.
        if ((state == 1 || state == 2) && hooks_.show)
            hooks_.show();
    }
}

// Before "ready" the module's window is not known and a message could not reach it, so a signal is
// sent instead. For a module that is not running, SendMsg finds window 0 and does nothing.
void TModuleManager::AskToClose(TModule& module) {
    if (module.AwaitingReady && module.Process && module.Process->Running())
        module.Process->Kill(SIGTERM);
    else
        SendMsg(module, MenuRequestClose);
}

void TModuleManager::CloseAllModules() {
    for (auto& module : modules_)
        AskToClose(*module);
}

// Asks all running modules first and waits afterwards, so they close side by side. The time is
// shared: of 10000 ms, a module that takes 7000 leaves 3000 for those after it. One that is still
// running then keeps its state and its locks.
void TModuleManager::CloseAllAndWait(int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (auto& module : modules_)
        if (module->MState != 0)
            AskToClose(*module);
    for (auto& module : modules_) {
        if (module->Process && module->Process->Running()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            // A closing module may still call the menu: its calls are answered while it ends.
            window_.WaitForPosted([](const ipc::Message&) { return false; },
                                  static_cast<int>(std::max<int64_t>(left.count(), 0)),
                                  [&module] { return !module->Process->Running(); },
                                  module->Process->ExitFd());
            if (module->Process->Running())
                continue; // still at work on its files: its lock stays
        }
        Forget(*module);
        module->MState = 0;
        module->MNextState = 0;
        module->Window = 0;
        module->AwaitingReady = false;
        module->TimedOut = false;
    }
}

bool TModuleManager::BringModulesForward() {
    bool any = false;
    // Post stands before "any" so that it is called for every visible module; the other way round,
    // the first success would keep the rest from being called.
    for (auto& module : modules_)
        if (module->ProgramType == 2 && module->MState == 2 && module->Window != 0)
            any = window_.Post(module->Window, KV_MENUACTIVATE, 0, 0) || any;
    return any;
}

// Counts starting and hidden modules too, not only the visible one, and gives the first in the
// order of the configuration.
const TModule* TModuleManager::RunningModule() const {
    for (const auto& module : modules_)
        if (module->MState != 0)
            return module.get();
    return nullptr;
}

// Tells which module holds a member, hidden ones included. A module shown on 100 and later on 200
// is found for both, since its lock on 100 is kept until it ends. An empty number matches nothing,
// as modules started without a member also have an empty one.
const TModule* TModuleManager::ModuleOnMember(std::string_view memberNo) const {
    if (memberNo.empty())
        return nullptr;
    for (const auto& module : modules_) {
        if (module->MState == 0)
            continue;
        if (AnsiSameText1252(module->MemberNo, memberNo))
            return module.get();
        // A member it worked on before it was shown again on another.
        for (const std::unique_ptr<TAdgang>& earlier : module->EarlierLocks)
            if (AnsiSameText1252(earlier->Row().ADG_ID, memberNo))
                return module.get();
    }
    return nullptr;
}

} // namespace kv
