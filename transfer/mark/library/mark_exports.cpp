// mark's exports: budget and control postings of a member's harvest year for the economy
// program, and the last error. State is made on the first call and goes at unload; one caller
// thread at a time. A short text is a pointer to its length byte; a text buffer is followed by
// its highest index; dates point to their 6-byte record; flags are bytes; out values pointers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "datalayer/general/date_records.h"
#include "reports/abi/short_string.h"
#include "transfer/common/library_session.h"
#include "transfer/mark/mark_session.h"

namespace {

kv::TLibrarySession<kv::TMarkSession> session;
// The last error when the session itself could not be made, or the library was busy.
int32_t outsideCode = 0;
std::string outsideText;

__attribute__((destructor)) void UnloadSession() {
    session.Unload();
}

int32_t Fetch(kv::TOvfKind kind, const std::string& member, int32_t prodgren, int32_t hostAar,
              uint8_t economy, uint8_t sums, uint8_t* fileName, int32_t fileNameCapacity, int32_t* count) {
    if (!session.Enter()) {
        outsideCode = 0;
        outsideText = kv::LibraryBusyText;
        if (fileName != nullptr)
            fileName[0] = 0;
        if (count != nullptr)
            *count = 0;
        return 0;
    }
    int32_t result = 0;
    std::string name;
    int32_t n = 0;
    std::string outside;
    try {
        result = session.Get().Fetch(
            {kind, member, prodgren, hostAar, economy != 0, sums != 0,
             fileName != nullptr ? std::min(fileNameCapacity, 255) : -1},
            name,
            n);
    } catch (const std::exception& e) {
        outside = e.what();
        result = 0;
    } catch (...) {
        outside = "Ukendt fejl";
        result = 0;
    }
    // Set after the run: a call refused while it ran must not stand as this call's answer.
    outsideCode = 0;
    outsideText = std::move(outside);
    try {
        if (fileName != nullptr)
            kv::reports::ToShortString(name, reinterpret_cast<kv_short_string*>(fileName), fileNameCapacity);
    } catch (...) {
        fileName[0] = 0;
    }
    if (count != nullptr)
        *count = n;
    session.Leave();
    return result;
}

std::string Text(const uint8_t* shortText) {
    try {
        return kv::reports::FromShortString(reinterpret_cast<const kv_short_string*>(shortText));
    } catch (...) {
        return {};
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t MX_DLL_Version() {
    return 5;
}

__attribute__((visibility("default"))) void MX_GetLastError(int32_t* code, uint8_t* msg, int32_t capacity) {
    if (code != nullptr)
        *code = 0;
    try {
        const bool own = outsideCode != 0 || !outsideText.empty();
        const kv::TMarkSession* s = nullptr;
        if (!own)
            s = &session.Get();
        if (code != nullptr)
            *code = own ? outsideCode : s->LastErrorCode();
        if (msg != nullptr)
            kv::reports::ToShortString(own ? outsideText : s->LastErrorText(),
                                       reinterpret_cast<kv_short_string*>(msg), capacity);
    } catch (...) {
        if (msg != nullptr)
            msg[0] = 0;
    }
}

__attribute__((visibility("default"))) int32_t
MX_HentBPosterMS(const uint8_t* member, int32_t, int32_t, int32_t prodgren, int32_t hostAar,
                 const kv::TDateRec*, const kv::TDateRec*, uint8_t economy, uint8_t sums, uint8_t* fileName,
                 int32_t fileNameCapacity, int32_t* count) {
    return Fetch(kv::TOvfKind::Budget, Text(member), prodgren, hostAar, economy, sums, fileName,
                 fileNameCapacity, count);
}

__attribute__((visibility("default"))) int32_t
MX_HentKPosterMS(const uint8_t* member, int32_t, int32_t prodgren, int32_t hostAar, const kv::TDateRec*,
                 const kv::TDateRec*, uint8_t economy, uint8_t sums, uint8_t* fileName,
                 int32_t fileNameCapacity, int32_t* count) {
    return Fetch(kv::TOvfKind::Kontrol, Text(member), prodgren, hostAar, economy, sums, fileName,
                 fileNameCapacity, count);
}

__attribute__((visibility("default"))) int32_t
MX_HentBPoster(int32_t member, int32_t, int32_t, int32_t prodgren, int32_t hostAar, const kv::TDateRec*,
               const kv::TDateRec*, uint8_t economy, uint8_t sums, uint8_t* fileName,
               int32_t fileNameCapacity, int32_t* count) {
    return Fetch(kv::TOvfKind::Budget, std::to_string(member), prodgren, hostAar, economy, sums, fileName,
                 fileNameCapacity, count);
}

__attribute__((visibility("default"))) int32_t MX_HentKPoster(int32_t member, int32_t, int32_t prodgren,
                                                              int32_t hostAar, const kv::TDateRec*,
                                                              const kv::TDateRec*, uint8_t economy,
                                                              uint8_t sums, uint8_t* fileName,
                                                              int32_t fileNameCapacity, int32_t* count) {
    return Fetch(kv::TOvfKind::Kontrol, std::to_string(member), prodgren, hostAar, economy, sums, fileName,
                 fileNameCapacity, count);
}

} // extern "C"
