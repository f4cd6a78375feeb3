// Hubcall.so bound by name: from the menu module's EXE folder, else from the menu module's folder.
// A function that is not bound raises EKvKanIkkeKaldes when called.
#pragma once

#include <memory>
#include <string>

#include "menudb/hubcall/hubcall_abi.h"

namespace kv {

class TDynamicLibrary;

class THubcallBinding {
public:
    THubcallBinding();
    ~THubcallBinding();
    THubcallBinding(const THubcallBinding&) = delete;
    THubcallBinding& operator=(const THubcallBinding&) = delete;

    // Each answers the library's result and puts its error text into errText (UTF-8).
    int32_t MenudbVersion(int32_t& version, std::string& errText);
    int32_t SaetMedlemsData(const std::string& member, const std::string& se, const std::string& kreds,
                            const std::string& plan, const std::string& economy, std::string& errText);
    int32_t HentMedlemsData(std::string& fileName, int32_t& count, std::string& errText);
    int32_t SaetMenuLaas(std::string& errText);
    int32_t SletMenuLaas(std::string& errText);

private:
    void* Need(void* function, const char* name) const;

    std::unique_ptr<TDynamicLibrary> library_;
    decltype(&::MenudbVersion) menudbVersion_ = nullptr;
    decltype(&::SaetMedlemsData) saetMedlemsData_ = nullptr;
    decltype(&::HentMedlemsData) hentMedlemsData_ = nullptr;
    decltype(&::SaetMenuLaas) saetMenuLaas_ = nullptr;
    decltype(&::SletMenuLaas) sletMenuLaas_ = nullptr;
    decltype(&::FrigivMenudb) frigivMenudb_ = nullptr;
};

} // namespace kv
