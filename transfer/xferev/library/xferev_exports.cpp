// Xferev's exports: the interface version and saveToBin. State is made on the first call and goes
// at unload; one caller thread at a time.
#include <cstdint>
#include <string>

#include "reports/abi/short_string.h"
#include "transfer/common/library_session.h"
#include "transfer/xferev/xferev_session.h"

namespace {

kv::TLibrarySession<kv::TXferevSession> session;

__attribute__((destructor)) void UnloadSession() {
    session.Unload();
}

void SetMessage(uint8_t* msg, int32_t capacity, const std::string& utf8) {
    kv::reports::ToShortString(utf8, reinterpret_cast<kv_short_string*>(msg), capacity);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t mark_ev_DLL_Version() {
    return 2;
}

// No exception leaves the export: the host cannot catch ours.
__attribute__((visibility("default"))) int32_t saveToBin(int32_t harvestYear, const uint8_t* /*source*/,
                                                         const uint8_t* member, uint8_t* msg, int32_t capacity) {
    if (msg == nullptr)
        return 0;
    if (!session.Enter()) {
        SetMessage(msg, capacity, kv::LibraryBusyText);
        return 0;
    }
    int32_t result = 0;
    std::string text;
    try {
        const std::string memberNo = kv::reports::FromShortString(reinterpret_cast<const kv_short_string*>(member));
        result = session.Get().SaveToBin(harvestYear, memberNo, text);
    } catch (const std::exception& e) {
        text = e.what();
        result = 0;
    } catch (...) {
        text = "Ukendt fejl";
        result = 0;
    }
    try {
        SetMessage(msg, capacity, text);
    } catch (...) {
        msg[0] = 0;
    }
    session.Leave();
    return result;
}

} // extern "C"
