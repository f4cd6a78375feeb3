// What the four structure-converter libraries share: the step's frame behind KonverterStrukVers
// (data source by database type, from-version check, one transaction stamp included, the last
// error) and their three exports.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/catalogue/catalogue.h"
#include "maintenance/converters/conversion.h"
#include "maintenance/converters/converter_library_abi.h"
#include "reports/abi/library_last_error.h"

namespace kv::upg {

enum TDbType : int32_t { NormDb = 1, PropertyDb = 2, ExchangeDb = 3 };

// "m_norm", "markdb", "impexp"; empty for any other type.
std::string DbTypeToDSN(int32_t dbType);

class TStep;

// The database work of one step. Norm() opens the norm database beside a property or exchange
// database (the same transaction rules hold there).
class TStepContext {
public:
    virtual ~TStepContext() = default;
    virtual TConversion& Main() = 0;
    virtual TConversion& Norm() = 0;
    virtual int32_t DbType() const = 0;
    // The connect string CONFIG.INI gives the data source; empty when none.
    virtual std::string ConnectString(const std::string& dsn) const = 0;
};

struct TStepDefinition {
    const char* Name;                  // "Zuzi (Upg17.dll)": the library in messages
    int32_t InfoNormVers, InfoEjdVers; // what GetDLLInfo answers
    int32_t FromProperty, ToProperty;
    int32_t FromNorm, ToNorm;        // FromNorm -1: any norm version; ToNorm 0: nothing to do
    bool SecondGeneration;           // installation check first, pause after
    TSchemaGeneration Generation;    // the records the step reads and writes
    void (*Property)(TStepContext&); // the property and exchange databases' work
    void (*Norm)(TStepContext&);     // the norm database's work before its stamp; may be null
    bool NeedsDatabaseFile = false;  // a property or exchange database on a file must name it
};

// One library's state between its exports.
class TConverterLibrary {
public:
    explicit TConverterLibrary(const TStepDefinition& step) : step_(step) {}

    kv_bool GetDLLInfo(int32_t* normVers, int32_t* ejdVers) const noexcept;
    kv_bool KonverterStrukVers(int32_t dbType, const char* initials) noexcept;
    void GetLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) const noexcept;

private:
    bool Run(int32_t dbType, const std::string& initials);

    const TStepDefinition& step_;
    reports::LibraryLastError lastError_;
};

// The milliseconds a second-generation step waits after closing its connections: 3000, or
// KORVANE_UPG_PAUSE_MS (the tests' 0).
int PauseAfterStepMs();

} // namespace kv::upg

// The three exports of a converter library whose step is the TStepDefinition named definition.
#define KV_CONVERTER_EXPORTS(definition)                                                                     \
    namespace {                                                                                              \
    kv::upg::TConverterLibrary& ThisLibrary() {                                                              \
        static kv::upg::TConverterLibrary library(definition);                                               \
        return library;                                                                                      \
    }                                                                                                        \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) kv_bool GetDLLInfo(int32_t* normVers,                  \
                                                                         int32_t* ejdVers) {                 \
        return ThisLibrary().GetDLLInfo(normVers, ejdVers);                                                  \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) kv_bool KonverterStrukVers(int32_t dbType,             \
                                                                                 const char* initials) {     \
        return ThisLibrary().KonverterStrukVers(dbType, initials);                                           \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) void GetLastError(int32_t* code, kv_short_string* msg, \
                                                                        int32_t maxLen) {                    \
        ThisLibrary().GetLastError(code, msg, maxLen);                                                       \
    }
