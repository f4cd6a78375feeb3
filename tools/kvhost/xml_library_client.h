// A library that writes the fertiliser accounts as a file (XmlOut2005), loaded by its file and
// its exports bound by name, as the field program does.
#pragma once

#include "platform/dynamic_library.h"
#include "reports/framework/report_library_abi.h"
#include "tools/kvhost/report_library_client.h"

#include <memory>
#include <string>

namespace kv::kvhost {

class XmlLibraryClient {
public:
    // nullptr and errorText saying which library or export is missing.
    static std::unique_ptr<XmlLibraryClient> Open(const std::string& path, std::string& errorText);

    kv_GetDLLInfo GetDLLInfo = nullptr;
    kv_AllocateResources AllocateResources = nullptr;
    kv_dllResourcesAllocated dllResourcesAllocated = nullptr;
    kv_SetData SetData = nullptr;
    kv_SetFileName SetFileName = nullptr;
    kv_DoXmlDump DoXmlDump = nullptr;
    kv_FreeResources FreeResources = nullptr;
    kv_GetLastError GetLastError = nullptr;

    LastError Error(int32_t maxLen = 255) const;
    // The name as a ShortString in Windows-1252 (cut at 255 bytes).
    bool SetFile(const std::string& utf8);

    ~XmlLibraryClient() { (void)library_.release(); }

private:
    std::unique_ptr<TDynamicLibrary> library_;
};

} // namespace kv::kvhost
