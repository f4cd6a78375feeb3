// The structure upgrade through the converter libraries.
#include "fieldplan/ravnport/structure_upgrade.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/dynamic_library.h"
#include "platform/file_version.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"
#include "reports/abi/short_string.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// UpgradeTargetVersion and KeyVersion test for this type alone; each other type is read as a
// property version.
constexpr int32_t NormDbType = 1;
// A key carries EjdVers above its last three digits and NormVers in them, so 17 and 7 make 17007.
// A NormVers must stay below 1000 or it runs into the EjdVers part.
constexpr int32_t KeyFactor = 1000;
constexpr int32_t MaxMessage = 255;

// Key 17007 gives 7 for the norm database and 17 for any other type. The result is the version the
// library upgrades from.
int32_t KeyVersion(int32_t key, int32_t dbType) {
    return dbType == NormDbType ? key % KeyFactor : key / KeyFactor;
}

// Fills up to three digits so that joining the two texts gives the key: "17" and "7" become
// "017007", read as 17007. Without the zeros they would join to 177.
std::string Padded(const std::string& text) {
    return text.size() >= 3 ? text : std::string(3 - text.size(), '0') + text;
}

} // namespace

// The norm target is the same 8 as NormDatabaseStructureVersion in start_checks.h but is written
// separately, so a change to one has to be carried to the other.
int32_t UpgradeTargetVersion(int32_t dbType) {
    return dbType == NormDbType ? 8 : 18;
}

// The empty answer is how UpgradeStructure recognises a type it must refuse; the other names also
// go into its error text.
std::string UpgradeDbTypeToDSN(int32_t dbType) {
    switch (dbType) {
    case 1:
        return "m_norm";
    case 2:
        return "markdb";
    case 3:
        return "impexp";
    default:
        return {};
    }
}

std::string ConverterFolder() {
    return GetModuleDir("mark") + "exe/konvert/";
}

bool ReadConverterVersions(const std::string& fileName, std::string& normVers, std::string& ejdVers) {
    normVers.clear();
    ejdVers.clear();
    // With the error code overload a path that cannot be examined answers false here and raises
    // nothing.
    std::error_code error;
    if (!fs::is_regular_file(fileName, error))
        return false;
    // Read into locals first, so a file that has just one of the two values leaves both of the
    // caller's texts empty.
    std::string norm, ejd;
    if (!ReadFileVersion(fileName, "NormVers", norm) || !ReadFileVersion(fileName, "EjdVers", ejd))
        return false;
    normVers = norm;
    ejdVers = ejd;
    return true;
}

std::set<int32_t> ListConverters(const std::string& folder) {
    std::set<int32_t> keys;
    std::error_code error;
    const fs::path native = ResolvePath(folder);
    std::vector<fs::path> files;
    // A folder that is missing or cannot be opened sets the error, the loop does not run, and the
    // answer is an empty set.
    for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error))
        if (AnsiLowerCase(it->path().extension().string()) == ".so")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string norm, ejd;
        if (!ReadConverterVersions(file.string(), norm, ejd))
            continue;
        int32_t key = 0;
        // A version text that is no number makes no key, as a library without the values.
        if (!TryStrToInt(Padded(ejd) + Padded(norm), key))
            continue;
        // The key is all that identifies a library from here on, so two files with one key could
        // not be told apart.
        if (!keys.insert(key).second)
            throw EListError("String list does not allow duplicates");
    }
    return keys;
}

TKonvertDLLWrapper::TKonvertDLLWrapper(const std::string& fileName, Hooks hooks) : hooks_(std::move(hooks)) {
    std::string reason;
    const fs::path file = ResolvePath(fileName);
    library_ = TDynamicLibrary::Open(file.filename().string(), reason, file.parent_path());
    // The library's own error text is not there to be had: the reason is the loader's.
    if (!library_)
        throw EKvFatalErr("LoadDLL: " + reason);
    // Bound before any other entry, because BindEntry asks the library for its error text when a
    // later entry is missing.
    BindEntry(getLastError_, "GetLastError");
}

// Defined here because the header only forward declares TDynamicLibrary, and unique_ptr needs the
// complete type to delete it.
TKonvertDLLWrapper::~TKonvertDLLWrapper() = default;

// The caller passes the member that caches the address, so the symbol is looked up at the first
// use and the stored pointer serves afterwards.
void* TKonvertDLLWrapper::BindEntry(void*& entry, const std::string& name) {
    if (entry == nullptr) {
        entry = library_->Symbol(name);
        if (entry == nullptr) {
            // Still null only while GetLastError itself is being bound. Asking the library for its
            // error then would come back here without end, so the plain text is raised.
            if (getLastError_ == nullptr)
                throw EKvFatalErr("GetProcAddress(" + name + ")");
            RaiseDLLError("GetProcAddress(" + name + ")");
        }
    }
    return entry;
}

void TKonvertDLLWrapper::GetLastError(int32_t& code, std::string& msg, int32_t maxLen) {
    auto* entry = reinterpret_cast<kv_upg_GetLastError>(BindEntry(getLastError_, "GetLastError"));
    kv_short_string text{};
    int32_t answer = 0;
    entry(&answer, &text, maxLen);
    code = answer;
    msg = reports::FromShortString(&text);
}

void TKonvertDLLWrapper::RaiseDLLError(const std::string& where) {
    int32_t code = 0;
    std::string msg;
    GetLastError(code, msg, MaxMessage);
    throw EKvFatalErr(where + ": " + msg);
}

// Code -1 is shown through the hook and control returns, so the calling method answers false; code
// 3 raises "DLL error code 3: <text>". Callers must therefore handle both a false answer and an
// exception.
void TKonvertDLLWrapper::ReportDLLError() {
    int32_t code = 0;
    std::string msg;
    GetLastError(code, msg, MaxMessage);
    if (code < 0) {
        if (hooks_.Information)
            hooks_.Information(msg);
        return;
    }
    throw EKvFatalErr(Format("DLL error code %d: <%s>", {code, msg}));
}

bool TKonvertDLLWrapper::GetDLLInfo(int32_t& normVers, int32_t& ejdVers) {
    auto* entry = reinterpret_cast<kv_upg_GetDLLInfo>(BindEntry(getDLLInfo_, "GetDLLInfo"));
    int32_t norm = 0, ejd = 0;
    const bool ok = entry(&norm, &ejd) != 0;
    normVers = norm;
    ejdVers = ejd;
    if (!ok)
        ReportDLLError();
    return ok;
}

bool TKonvertDLLWrapper::KonverterStrukVers(int32_t dbType, const std::string& initials) {
    auto* entry =
        reinterpret_cast<kv_upg_KonverterStrukVers>(BindEntry(konverterStrukVers_, "KonverterStrukVers"));
    // Held in a named string so the pointer handed to the library stays valid throughout the call.
    const std::string bytes = Utf8ToCp1252(initials);
    const bool ok = entry(dbType, bytes.c_str()) != 0;
    if (!ok)
        ReportDLLError();
    return ok;
}

// Works in three passes: choose the libraries and check their versions, load each one and compare
// its own answer, then run them. For the norm database at 6 with target 8, the libraries for
// versions 6 and 7 must exist. A database already at its target finds no library and gets false.
bool UpgradeStructure(int32_t fromVersion, int32_t dbType, const TUpgradeHooks& hooks) {
    const std::string folder = ConverterFolder();
    const std::set<int32_t> all = ListConverters(folder);
    const std::string dsn = UpgradeDbTypeToDSN(dbType);
    if (dsn.empty())
        return false;
    const int32_t target = UpgradeTargetVersion(dbType);
    std::vector<int32_t> keys;
    for (int32_t key : all) {
        const int32_t version = KeyVersion(key, dbType);
        if (version < target && version >= fromVersion)
            keys.push_back(key);
    }
    // The keys ascend, so the first one has to start exactly at the database's version.
    if (keys.empty() || KeyVersion(keys.front(), dbType) != fromVersion)
        return false;
    // Sorting goes by EjdVers first, so for the norm database this also demands that the norm
    // versions rise along with it: 16006 and 17007 pass as 6 and 7, while 16007 and 17007 fail as
    // 7 and 7.
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (KeyVersion(keys[i], dbType) != KeyVersion(keys[i - 1], dbType) + 1)
            return false;
    const TKonvertDLLWrapper::Hooks libraryHooks{hooks.Information};
    // The file name is rebuilt from the key, not remembered from the listing: 17007 is looked for
    // as upg17.so.
    const auto fileOf = [&folder](int32_t key) {
        return folder + "upg" + std::to_string(key / KeyFactor) + ".so";
    };
    // Every library is loaded and questioned before the first database step. An exception in this
    // loop passes on to the caller, unlike one in the run below.
    for (int32_t key : keys) {
        TKonvertDLLWrapper library(fileOf(key), libraryHooks);
        int32_t normVers = 0, ejdVers = 0;
        if (!library.GetDLLInfo(normVers, ejdVers) || ejdVers != key / KeyFactor)
            return false;
    }
    int32_t current = fromVersion;
    for (int32_t key : keys) {
        try {
            // Declared inside the loop, so each library is released before the next is loaded.
            TKonvertDLLWrapper library(fileOf(key), libraryHooks);
            int32_t normVers = 0, ejdVers = 0;
            library.GetDLLInfo(normVers, ejdVers);
            // False means the library gave a negative code and its text has already been offered
            // to the Information hook.
            if (!library.KonverterStrukVers(dbType, hooks.Initials))
                break;
            ++current;
        } catch (const std::exception& e) {
            if (hooks.Error)
                hooks.Error(e.what());
            break;
        }
    }
    // A broken-off run shows here: starting at 6, with the second step failing, current is 7 and
    // the text names 7 and 8.
    if (current < target) {
        if (hooks.Error)
            hooks.Error(Format(
                Translate("¤0 Konvertering af %0:s databasen mellem strukversion %1:s og version %2:s kan "
                          "ikke udføres"),
                {dsn, IntToStr(current), IntToStr(target)}));
        return false;
    }
    return true;
}

} // namespace kv
