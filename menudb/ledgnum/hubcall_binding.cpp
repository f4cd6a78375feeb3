/*
 * Loads the Hubcall library at run time and lets C++ callers use its functions with UTF-8 strings.
 * The constructor looks in two folders and binds the functions by name; if no library opens, the
 * pointers stay null and the object still exists. Each public call first passes its pointer
 * through Need, which throws when it is null, then carries text across in Short buffers and
 * converts the answer back. The destructor calls the library's release function while the library
 * is still loaded.
 */
#include "menudb/ledgnum/hubcall_binding.h"

#include <algorithm>
#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr const char* LibraryName = "HUBCALL.DLL";

// Text as the library takes it: a count byte, then up to 255 bytes of CP1252. "SE1" is stored as
// 3, 'S', 'E', '1'.
struct Short {
    explicit Short(const std::string& utf8 = "") {
        std::string bytes = Utf8ToCp1252(utf8);
        // The count must fit in one byte. The cut comes after the conversion, so 255 counts CP1252
        // bytes, not UTF-8 bytes.
        bytes.resize(std::min<size_t>(bytes.size(), 255));
        data[0] = static_cast<unsigned char>(bytes.size());
        std::memcpy(data + 1, bytes.data(), bytes.size());
    }
    std::string Text() const {
        return Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(data + 1), data[0]));
    }
    unsigned char data[256] = {};
};

} // namespace

THubcallBinding::THubcallBinding() {
    const std::string menuDir = GetModuleDir("menu");
    std::string error;
    for (const std::string& folder : {menuDir + "EXE/", menuDir}) {
        // Without a menu folder the first candidate would be the relative path "EXE/".
        if (menuDir.empty())
            break;
        library_ = TDynamicLibrary::Open(LibraryName, error, ResolvePath(folder));
        if (library_)
            break;
    }
    // A missing library is not an error yet; the first call reports it through Need.
    if (!library_)
        return;
    menudbVersion_ = library_->Bind<decltype(menudbVersion_)>("MenudbVersion");
    saetMedlemsData_ = library_->Bind<decltype(saetMedlemsData_)>("SaetMedlemsData");
    hentMedlemsData_ = library_->Bind<decltype(hentMedlemsData_)>("HentMedlemsData");
    saetMenuLaas_ = library_->Bind<decltype(saetMenuLaas_)>("SaetMenuLaas");
    sletMenuLaas_ = library_->Bind<decltype(sletMenuLaas_)>("SletMenuLaas");
    frigivMenudb_ = library_->Bind<decltype(frigivMenudb_)>("FrigivMenudb");
}

THubcallBinding::~THubcallBinding() {
    // library_ is destroyed only after this body, so the function's code is still loaded here.
    if (frigivMenudb_)
        frigivMenudb_();
}

void* THubcallBinding::Need(void* function, const char* name) const {
    if (!function)
        throw EKvKanIkkeKaldes(name, LibraryName);
    return function;
}

int32_t THubcallBinding::MenudbVersion(int32_t& version, std::string& errText) {
    Need(reinterpret_cast<void*>(menudbVersion_), "MenudbVersion");
    Short err;
    int32_t result = menudbVersion_(&version, err.data, 255);
    errText = err.Text();
    return result;
}

int32_t THubcallBinding::SaetMedlemsData(const std::string& member, const std::string& se,
                                         const std::string& kreds, const std::string& plan,
                                         const std::string& economy, std::string& errText) {
    Need(reinterpret_cast<void*>(saetMedlemsData_), "SaetMedlemsData");
    Short err;
    // The temporary Shorts live until the end of this full expression, so their pointers hold for
    // the whole call.
    int32_t result = saetMedlemsData_(Short(member).data, Short(se).data, Short(kreds).data, Short(plan).data,
                                      Short(economy).data, err.data, 255);
    errText = err.Text();
    return result;
}

int32_t THubcallBinding::HentMedlemsData(std::string& fileName, int32_t& count, std::string& errText) {
    Need(reinterpret_cast<void*>(hentMedlemsData_), "HentMedlemsData");
    // One "*" buffer serves all five selection arguments; file and err start empty for the library
    // to fill.
    Short any("*"), file, err;
    int32_t result = hentMedlemsData_(any.data, any.data, any.data, any.data, any.data, file.data, 255,
                                      &count, err.data, 255);
    fileName = file.Text();
    errText = err.Text();
    return result;
}

int32_t THubcallBinding::SaetMenuLaas(std::string& errText) {
    Need(reinterpret_cast<void*>(saetMenuLaas_), "SaetMenuLaas");
    Short err;
    int32_t result = saetMenuLaas_(err.data, 255);
    errText = err.Text();
    return result;
}

int32_t THubcallBinding::SletMenuLaas(std::string& errText) {
    Need(reinterpret_cast<void*>(sletMenuLaas_), "SletMenuLaas");
    Short err;
    int32_t result = sletMenuLaas_(err.data, 255);
    errText = err.Text();
    return result;
}

} // namespace kv
