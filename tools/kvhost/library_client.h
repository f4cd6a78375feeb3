// What both kinds of loaded library share: the exports every one has, its last error, binding
// the exports by name and keeping the library loaded.
#pragma once

#include "platform/dynamic_library.h"
#include "reports/framework/report_library_abi.h"

#include <memory>
#include <string>
#include <type_traits>

namespace kv::kvhost {

struct LastError {
    int32_t code = 0;
    std::string text; // UTF-8
};

class LibraryClient {
public:
    kv_GetDLLInfo GetDLLInfo = nullptr;
    kv_AllocateResources AllocateResources = nullptr;
    kv_dllResourcesAllocated dllResourcesAllocated = nullptr;
    kv_SetData SetData = nullptr;
    kv_FreeResources FreeResources = nullptr;
    kv_GetLastError GetLastError = nullptr;

    LastError Error(int32_t maxLen = 255) const;

    // The library stays loaded until the process ends: the Qt objects it made may outlive it.
    ~LibraryClient() { (void)library_.release(); }

protected:
    // Loads path and binds the shared exports; bindOwn(bind) binds the client's own after SetData.
    // False and errorText naming the library or the first missing export.
    template <class BindOwn> bool Load(const std::string& path, std::string& errorText, BindOwn bindOwn);

    // utf8 as a ShortString in Windows-1252, cut at 255 bytes.
    static kv_short_string ShortString(const std::string& utf8);

private:
    std::unique_ptr<TDynamicLibrary> library_;
};

template <class BindOwn>
bool LibraryClient::Load(const std::string& path, std::string& errorText, BindOwn bindOwn) {
    std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open(path, errorText);
    if (!library)
        return false;
    bool complete = true;
    auto bind = [&](auto& slot, const char* name) {
        slot = library->Bind<std::remove_reference_t<decltype(slot)>>(name);
        if (slot == nullptr && complete) {
            errorText = std::string("Eksporten ") + name + " mangler i " + path;
            complete = false;
        }
    };
    bind(GetDLLInfo, "GetDLLInfo");
    bind(AllocateResources, "AllocateResources");
    bind(dllResourcesAllocated, "dllResourcesAllocated");
    bind(SetData, "SetData");
    bindOwn(bind);
    bind(FreeResources, "FreeResources");
    bind(GetLastError, "GetLastError");
    if (!complete)
        return false;
    library_ = std::move(library);
    return true;
}

} // namespace kv::kvhost
