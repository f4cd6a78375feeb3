// A report library loaded by its file and its exports bound by name, as the field program does.
#pragma once

#include "platform/dynamic_library.h"
#include "reports/framework/report_library_abi.h"

#include <memory>
#include <string>

namespace kv::kvhost {

struct LastError {
    int32_t code = 0;
    std::string text; // UTF-8
};

class ReportLibraryClient {
public:
    // nullptr and errorText saying which library or export is missing.
    static std::unique_ptr<ReportLibraryClient> Open(const std::string& path, std::string& errorText);

    kv_GetDLLInfo GetDLLInfo = nullptr;
    kv_AllocateResources AllocateResources = nullptr;
    kv_dllResourcesAllocated dllResourcesAllocated = nullptr;
    kv_SetData SetData = nullptr;
    kv_SetPrinterPort SetPrinterPort = nullptr;
    kv_SetPrinterOptions SetPrinterOptions = nullptr;
    kv_Print Print = nullptr;
    kv_Preview Preview = nullptr;
    kv_FreeResources FreeResources = nullptr;
    kv_GetLastError GetLastError = nullptr;

    LastError Error(int32_t maxLen = 255) const;
    // The port as a ShortString in Windows-1252 (cut at 255 bytes).
    bool SetPort(const std::string& utf8);

    // The library stays loaded until the process ends: the Qt objects it made may outlive it.
    ~ReportLibraryClient() { (void)library_.release(); }

private:
    std::unique_ptr<TDynamicLibrary> library_;
};

} // namespace kv::kvhost
