// The structure upgrade through the converter libraries of the field module's exe/konvert/: each
// library raises a database by one version; the chain from the database's version to the version
// Ravnport reads is checked whole before the first library runs, and run one library at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "maintenance/converters/converter_library_abi.h"

namespace kv {

class TDynamicLibrary;

// 8 for the norm database (type 1), 18 for the property and exchange databases.
int32_t UpgradeTargetVersion(int32_t dbType);
// "m_norm", "markdb", "impexp"; empty for any other type.
std::string UpgradeDbTypeToDSN(int32_t dbType);
// <field module>exe\konvert\ as a suite path.
std::string ConverterFolder();

// Both texts empty and false unless the file exists and its version texts hold both values.
bool ReadConverterVersions(const std::string& fileName, std::string& normVers, std::string& ejdVers);

// The chain keys (EjdVers * 1000 + NormVers) of the folder's "*.so" files in ascending order.
// A second library with the same pair raises EListError.
std::set<int32_t> ListConverters(const std::string& folder);

// One converter library, loaded while the object lives.
class TKonvertDLLWrapper {
public:
    struct Hooks {
        // KvInformation, for a failure the library reports with a negative code.
        std::function<void(const std::string& text)> Information;
    };
    // Raises "LoadDLL: <reason>" when the library cannot be loaded, "GetProcAddress(GetLastError)"
    // when it has no GetLastError.
    TKonvertDLLWrapper(const std::string& fileName, Hooks hooks);
    ~TKonvertDLLWrapper();
    TKonvertDLLWrapper(const TKonvertDLLWrapper&) = delete;
    TKonvertDLLWrapper& operator=(const TKonvertDLLWrapper&) = delete;

    bool GetDLLInfo(int32_t& normVers, int32_t& ejdVers);
    bool KonverterStrukVers(int32_t dbType, const std::string& initials);
    void GetLastError(int32_t& code, std::string& msg, int32_t maxLen);

private:
    void* BindEntry(void*& entry, const std::string& name);
    // "DLL error code %d: <%s>" raised for a code of 0 or more; a negative code is only shown.
    void ReportDLLError();
    [[noreturn]] void RaiseDLLError(const std::string& where);

    Hooks hooks_;
    std::unique_ptr<TDynamicLibrary> library_;
    void* getDLLInfo_ = nullptr;
    void* getLastError_ = nullptr;
    void* konverterStrukVers_ = nullptr;
};

struct TUpgradeHooks {
    std::function<void(const std::string& text)> Error;       // KvError
    std::function<void(const std::string& text)> Information; // KvInformation
    std::string Initials;                                     // the stamp's REDIGERETAF
};

// Raises the database of dbType from fromVersion to its target version; true when every step ran.
// Nothing runs unless the installed libraries make an unbroken chain from fromVersion; the run
// stops at the first step that fails, so no library runs on a database below its from-version.
bool UpgradeStructure(int32_t fromVersion, int32_t dbType, const TUpgradeHooks& hooks);

} // namespace kv
