// Xferev's exports: the interface version and saveToBin. State is made on the first call and goes
// at unload; one caller thread at a time.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/abi/short_string.h"
#include "transfer/xferev/xferev_session.h"

namespace {

// A plain pointer, not an object with a destructor: the session must go before the library's
// static objects it uses, which C++ destroys in an order of its own.
kv::TXferevSession* session = nullptr;
std::atomic<bool> busy{false};
bool processExiting = false;

// dlclose runs the library's destructor functions before its static destructors, so the session
// goes while everything it uses still exists. At process exit the static destructors run first:
// the session is then left to the system, which frees the process whole.
__attribute__((destructor)) void UnloadSession() {
    if (!processExiting)
        delete session;
    session = nullptr;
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
                                                         const uint8_t* member, uint8_t* msg,
                                                         int32_t capacity) {
    if (msg == nullptr)
        return 0;
    if (busy.exchange(true)) {
        SetMessage(msg, capacity, "Biblioteket er optaget af et andet kald");
        return 0;
    }
    int32_t result = 0;
    std::string text;
    try {
        const std::string memberNo =
            kv::reports::FromShortString(reinterpret_cast<const kv_short_string*>(member));
        if (session == nullptr) {
            session = new kv::TXferevSession();
            // Registered with this library: at dlclose it runs after UnloadSession, at exit before.
            std::atexit([] { processExiting = true; });
        }
        result = session->SaveToBin(harvestYear, memberNo, text);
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
    busy = false;
    return result;
}

} // extern "C"
