// Binding the transfer library.
#include "evledger/import/xferev_library.h"

#include "platform/dynamic_library.h"
#include "platform/win_path.h"

namespace kv {

TXferevLibrary::TXferevLibrary(const std::string& markModuleDir) {
    if (markModuleDir.empty()) {
        errorText_ = "Markprogrammets mappe er ikke angivet";
        return;
    }
    // Only the installed library: a library from anywhere else would run unchecked code.
    const std::filesystem::path folder = ResolvePath(WithTrailingSeparator(markModuleDir) + "EXE");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        errorText_ = "Mappen " + folder.string() + " findes ikke";
        return;
    }
    library_ = TDynamicLibrary::Open("XFEREV.DLL", errorText_, folder);
    if (library_) {
        saveToBin = library_->Bind<TSaveToBin>("saveToBin");
        mark_ev_DLL_Version = library_->Bind<TMarkEvDllVersion>("mark_ev_DLL_Version");
    }
}

TXferevLibrary::~TXferevLibrary() {
    saveToBin = nullptr;
    mark_ev_DLL_Version = nullptr;
}

} // namespace kv
