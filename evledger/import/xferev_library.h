// The field program's transfer library Xferev: found in the field program's module folder as
// EXE/XFEREV.so (any case), bound once at program start and kept until its end. Nothing is said
// when it is missing; the import says so when the user asks for field data.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "datalayer/transferfiles/xferev_records.h"

namespace kv {

class TDynamicLibrary;

class TXferevLibrary {
public:
    // markModuleDir: the field program's module folder (CONFIG.INI MODULER mark), as written.
    explicit TXferevLibrary(const std::string& markModuleDir);
    ~TXferevLibrary();
    TXferevLibrary(const TXferevLibrary&) = delete;
    TXferevLibrary& operator=(const TXferevLibrary&) = delete;

    bool XferevBound() const { return library_ != nullptr; }
    // Either may be empty when the library lacks it.
    TSaveToBin saveToBin = nullptr;
    TMarkEvDllVersion mark_ev_DLL_Version = nullptr;
    // Why the library is not bound.
    const std::string& ErrorText() const { return errorText_; }

private:
    std::unique_ptr<TDynamicLibrary> library_;
    std::string errorText_;
};

} // namespace kv
