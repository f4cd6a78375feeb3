// pdabridge.so: the handheld library's exports. The host registers its three callbacks, then
// calls PDAtoMark once per property; nothing raises out of an export. The load runs nothing of
// the library's own: a host in C, or one whose streams are not up yet, may load it.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "platform/code_page.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/pda_run.h"
#include "transfer/pdabridge/pdabridge_abi.h"
#include "transfer/pdabridge/pdabridge_library.h"

namespace {

PdaMsgCallback msgCallback = nullptr;
PdaLogCallback logCallback = nullptr;
PdaProgressCallback progressCallback = nullptr;

std::vector<std::string> HostArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The first is the program itself.
    if (!args.empty())
        args.erase(args.begin());
    return args;
}

// What the library holds from its first run to its unload, made by the first PDAtoMark. As a
// static of this function it is freed once, at the unload, and before the statics it uses: it
// makes each of them first. A failed making is tried again by the next call.
kv::TPdaBridgeLibrary& Library() {
    static kv::TPdaBridgeLibrary library(HostArguments());
    return library;
}

// The data layer's own messages while the library is made go to the host's log.
class TMessagesToHostLog {
public:
    TMessagesToHostLog() : saved_(kv::MessageHooks()) {
        kv::MessageHooks().error = [](const std::string& text) { kv::PdaLog(text, 100); };
        kv::MessageHooks().warning = [](const std::string&, const std::string& text) {
            kv::PdaLog(text, 100);
        };
        kv::MessageHooks().log = [](const std::string& line) { kv::PdaLog(line, 100); };
    }
    ~TMessagesToHostLog() { kv::MessageHooks() = saved_; }
    TMessagesToHostLog(const TMessagesToHostLog&) = delete;
    TMessagesToHostLog& operator=(const TMessagesToHostLog&) = delete;

private:
    kv::UserMessageHooks saved_;
};

std::string FromShortString(const kv_short_string* s) {
    if (s == nullptr)
        return {};
    return kv::Cp1252ToUtf8(std::string_view(s->text, s->length));
}

void ToShortString(const std::string& utf8, kv_short_string* dest, int32_t capacity) {
    if (dest == nullptr)
        return;
    std::string bytes = kv::Utf8ToCp1252(utf8);
    int32_t max = capacity < 0 ? 0 : (capacity > 255 ? 255 : capacity);
    if (bytes.size() > static_cast<size_t>(max))
        bytes.resize(static_cast<size_t>(max));
    dest->length = static_cast<uint8_t>(bytes.size());
    std::memcpy(dest->text, bytes.data(), bytes.size());
}

// The host's routines as the library's hooks; an unset routine leaves its hook empty.
kv::TPdaHooks HostHooks() {
    kv::TPdaHooks hooks;
    if (logCallback != nullptr)
        hooks.Log = [](const std::string& text, int level) {
            logCallback(kv::Utf8ToCp1252(text).c_str(), level);
        };
    if (msgCallback != nullptr)
        hooks.Box = [](const std::string& caption, const std::string& text, const std::string& b1,
                       const std::string& b2) {
            const std::string c = kv::Utf8ToCp1252(caption), t = kv::Utf8ToCp1252(text),
                              one = kv::Utf8ToCp1252(b1), two = kv::Utf8ToCp1252(b2);
            return msgCallback(c.c_str(), t.c_str(), one.c_str(), b2.empty() ? nullptr : two.c_str(), 0, 1, 2,
                               0) == 1
                       ? 1
                       : 2;
        };
    return hooks;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) PdaMsgCallback AddCallBackMsg(PdaMsgCallback callback) {
    msgCallback = callback;
    return callback;
}

__attribute__((visibility("default"))) PdaLogCallback AddCallBackLog(PdaLogCallback callback) {
    logCallback = callback;
    return callback;
}

__attribute__((visibility("default"))) PdaProgressCallback AddCallBackSP(PdaProgressCallback callback) {
    progressCallback = callback;
    return callback;
}

__attribute__((visibility("default"))) int32_t PDAtoMark(const kv_short_string* user,
                                                         const kv_short_string* member, int32_t flags,
                                                         int32_t planNo, kv_short_string* msg,
                                                         int32_t msgLen) {
    try {
        ToShortString({}, msg, msgLen);
        kv::TPdaHooksScope hooks(HostHooks());
        kv::TPdaBridgeLibrary* library = nullptr;
        {
            TMessagesToHostLog messages;
            library = &Library();
        }
        kv::TPdaRunRequest request;
        request.User = FromShortString(user);
        request.Member = FromShortString(member);
        request.Flags = flags;
        request.PlanNo = planNo;
        request.ProgressRegistered = progressCallback != nullptr;
        const kv::TPdaRunResult result = kv::PDAtoMarkRun(*library, request);
        ToShortString(result.Msg, msg, msgLen);
        return result.Code;
    } catch (const std::exception& e) {
        ToShortString(*e.what() != '\0' ? e.what() : "Ukendt fejl", msg, msgLen);
    } catch (...) {
        ToShortString("Ukendt fejl", msg, msgLen);
    }
    return kv::PDA_ERROR;
}

} // extern "C"
