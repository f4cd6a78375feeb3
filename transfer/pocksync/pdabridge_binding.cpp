// pdabridge's binding and its host callbacks.
#include "transfer/pocksync/pdabridge_binding.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/win_path.h"
#include "transfer/pocksync/config_folders.h"

namespace kv::pocksync {

namespace {

// The callbacks carry no context: the host of the call that runs.
const TBridgeHost* runningHost = nullptr;

// The library may pass null for a caption, text or button. It becomes an empty string here,
// because building a std::string from a null pointer is undefined.
std::string Text(const char* cp1252) {
    return cp1252 == nullptr ? std::string() : Cp1252ToUtf8(cp1252);
}

// The cut comes after the conversion, since the limit counts Windows-1252 bytes. A name of 300
// characters keeps its first 255, the largest length the uint8_t field holds; cutting the UTF-8
// first could split a letter such as "ø".
kv_short_string ShortString(const std::string& utf8) {
    kv_short_string s{};
    const std::string bytes = Utf8ToCp1252(utf8).substr(0, 255);
    s.length = static_cast<uint8_t>(bytes.size());
    std::memcpy(s.text, bytes.data(), bytes.size());
    return s;
}

} // namespace

TPdaBridgeBinding::TPdaBridgeBinding(TBridgeHost host) : host_(std::move(host)) {}

// Defined here and not in the header, which only forward-declares TDynamicLibrary; the unique_ptr
// needs the full type to delete it.
TPdaBridgeBinding::~TPdaBridgeBinding() {
    UnloadPdabridge();
}

bool TPdaBridgeBinding::LoadPdabridge(const std::string& markFolder) {
    UnloadPdabridge();
    const std::filesystem::path folder = SuiteFile(markFolder);
    // The exe folder wins over dll/pdabridge. The first file that exists decides: if it does not
    // open or lacks an entry, the load fails without trying the other.
    for (const std::filesystem::path& candidate :
         {folder / "exe" / "pdabridge.so", folder / "dll" / "pdabridge" / "pdabridge.so"}) {
        const std::filesystem::path found = ResolveNativePath(candidate);
        if (!std::filesystem::is_regular_file(found))
            continue;
        std::string error;
        std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open(found.string(), error);
        if (!library)
            return false;
        auto addMsg = library->Bind<kv_AddCallBackMsg>("AddCallBackMsg");
        auto addLog = library->Bind<kv_AddCallBackLog>("AddCallBackLog");
        auto addSP = library->Bind<kv_AddCallBackSP>("AddCallBackSP");
        auto pdaToMark = library->Bind<kv_PDAtoMark>("PDAtoMark");
        // All four entries must be there before a callback is registered or a member set. On a
        // failure the local unique_ptr drops the library again.
        if (addMsg == nullptr || addLog == nullptr || addSP == nullptr || pdaToMark == nullptr)
            return false;
        addMsg(&OnMsg);
        addLog(&OnLog);
        addSP(&OnProgress);
        library_ = std::move(library);
        pdaToMark_ = pdaToMark;
        return true;
    }
    return false;
}

void TPdaBridgeBinding::UnloadPdabridge() {
    // The pointer leads into the library's code, so it is cleared before the library goes.
    pdaToMark_ = nullptr;
    library_.reset();
}

std::int32_t TPdaBridgeBinding::RunPDAtoMark(const std::string& user, const std::string& member,
                                             std::int32_t flags, std::int32_t planNo) {
    PdaMsg.clear();
    PdaResult = -1;
    if (pdaToMark_ == nullptr) {
        PdaResult = 0;
        return PdaResult;
    }
    const kv_short_string u = ShortString(user), m = ShortString(member);
    kv_short_string msg{};
    // Set only around the call, because the static callbacks have no other way to the host.
    // Outside it OnMsg answers 2 and the other two do nothing.
    runningHost = &host_;
    PdaResult = pdaToMark_(&u, &m, flags, planNo, &msg, 255);
    runningHost = nullptr;
    PdaMsg = Cp1252ToUtf8(std::string_view(msg.text, msg.length));
    if (host_.Log)
        host_.Log("Kørsel af dll giver " + std::to_string(PdaResult) + ". Fejlstreng: " + PdaMsg);
    return PdaResult;
}

std::int32_t TPdaBridgeBinding::OnMsg(const char* caption, const char* text, const char* button1,
                                      const char* button2, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t) {
    if (runningHost == nullptr)
        return 2;
    const std::string one = Text(button1), two = Text(button2);
    // "Ja" on the first button is tested first, so "Ja" with "Annuller" gives YesNo, "OK" with
    // "Annuller" gives OkCancel, and two null buttons give Ok.
    const TBridgeButtons buttons = one == "Ja"         ? TBridgeButtons::YesNo
                                   : two == "Annuller" ? TBridgeButtons::OkCancel
                                                       : TBridgeButtons::Ok;
    if (runningHost->Log)
        runningHost->Log("Pdabridge siger: " + Text(text));
    return runningHost->Box ? runningHost->Box(Text(caption), Text(text), buttons) : 2;
}

void TPdaBridgeBinding::OnLog(const char* text, std::int32_t level) {
    if (runningHost != nullptr && runningHost->Log && level >= 0)
        runningHost->Log(Text(text));
}

void TPdaBridgeBinding::OnProgress(const char* text, std::int32_t position, std::int32_t max) {
    if (runningHost == nullptr)
        return;
    // A report of 0 of 0 moves no progress bar but its text is still logged; 0 of 10 does both.
    if (position + max > 0 && runningHost->Progress)
        runningHost->Progress(position, max);
    if (runningHost->Log)
        runningHost->Log(Text(text));
}

} // namespace kv::pocksync
