// A converter library for Ravnport's tests, built once per case from this source: the versions
// its GetDLLInfo answers and its norm step come from the build, what it does from the test.
// Each KonverterStrukVers appends "upg<EjdVers> <dbType>" to $KORVANE_TEST_UPG_RUNLOG; when
// $KORVANE_TEST_UPG_FAIL is "<EjdVers>:<text>" that library's step fails with the text (the
// frame answers code 3), otherwise it stamps the version as the converters do. With
// $KORVANE_TEST_UPG_WATCH the line tells whether that file exists while the step runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "maintenance/converters/converter_library.h"

namespace {

void PropertyStep(kv::upg::TStepContext&) {}

void NormStep(kv::upg::TStepContext&) {
    const char* fail = std::getenv("KORVANE_TEST_UPG_FAIL");
    const std::string own = std::to_string(KV_TEST_EJD) + ":";
    if (fail != nullptr && std::string(fail).rfind(own, 0) == 0)
        throw kv::EKvFatalErr(std::string(fail).substr(own.size()));
}

const kv::upg::TStepDefinition Step{"Zuzi (testkonverter)",
                                    KV_TEST_INFO_NORM,
                                    KV_TEST_INFO_EJD,
                                    KV_TEST_EJD,
                                    KV_TEST_EJD + 1,
                                    KV_TEST_FROM_NORM,
                                    KV_TEST_TO_NORM,
                                    false,
                                    kv::TSchemaGeneration::Gen4,
                                    PropertyStep,
                                    NormStep};

kv::upg::TConverterLibrary& ThisLibrary() {
    static kv::upg::TConverterLibrary library(Step);
    return library;
}

} // namespace

extern "C" __attribute__((visibility("default"))) kv_bool GetDLLInfo(int32_t* normVers, int32_t* ejdVers) {
    return ThisLibrary().GetDLLInfo(normVers, ejdVers);
}

extern "C" __attribute__((visibility("default"))) kv_bool KonverterStrukVers(int32_t dbType,
                                                                             const char* initials) {
    if (const char* log = std::getenv("KORVANE_TEST_UPG_RUNLOG")) {
        std::ofstream out(log, std::ios::app);
        out << "upg" << KV_TEST_EJD << " " << dbType;
        if (const char* watched = std::getenv("KORVANE_TEST_UPG_WATCH"))
            out << " " << (std::filesystem::exists(watched) ? "findes" : "mangler");
        out << "\n";
    }
    return ThisLibrary().KonverterStrukVers(dbType, initials);
}

extern "C" __attribute__((visibility("default"))) void GetLastError(int32_t* code, kv_short_string* msg,
                                                                    int32_t maxLen) {
    ThisLibrary().GetLastError(code, msg, maxLen);
}
