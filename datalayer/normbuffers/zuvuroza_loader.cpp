// The economy library's loader.
#include "datalayer/normbuffers/zuvuroza_loader.h"

#include <memory>

#include "datalayer/normbuffers/production_branches.h"
#include "platform/dynamic_library.h"

namespace kv {

namespace {

// Owns the open library until UnloadZuvuroza or the end of the process.
std::unique_ptr<TDynamicLibrary>& Library() {
    static std::unique_ptr<TDynamicLibrary> library;
    return library;
}

} // namespace

bool LoadZuvuroza(const std::filesystem::path& folder, std::string& error) {
    // Done before opening, so a failed load leaves no entry of the earlier library bound.
    UnloadZuvuroza();
    std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open("ZUVUROZA.DLL", error, folder);
    if (library == nullptr)
        return false;
    TZuvurozaBinding& binding = ZuvurozaBinding();
    for (size_t i = 0; i < ZuvurozaEntryNames.size(); ++i)
        binding.Entries[i] = library->Symbol(ZuvurozaEntryNames[i]);
    binding.LibHandle = library.get();
    // Moving the pointer leaves the library object where it is, so the handle stored in the
    // binding stays valid.
    Library() = std::move(library);
    return true;
}

void UnloadZuvuroza() {
    // The entries are cleared before the library is freed, so none is left pointing into unloaded
    // code.
    ZuvurozaBinding() = {};
    Library().reset();
}

} // namespace kv
