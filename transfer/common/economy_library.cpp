// Binding the economy library of the export libraries.
#include "transfer/common/economy_library.h"

#include <cstring>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "platform/code_page.h"

#include "datalayer/normbuffers/production_branches.h"
#include "datalayer/normbuffers/zuvuroza_loader.h"
#include "framework/core/suite_config.h"
#include "platform/win_path.h"

namespace kv {

// Binds an optional library at run time and forwards calls to its entries. An unbind comes first,
// so a second call replaces the earlier binding. The article look-up fetches its entry from
// ZuvurozaBinding() at each call and keeps no copy, so a rebind or unbind counts from the next
// call on. A null entry makes the start and end calls do nothing, while the look-up between them
// raises.
void BindEconomyLibrary() {
    UnbindEconomyLibrary();
    const std::string moduleDir = GetModuleDir("zuvuroza");
    if (moduleDir.empty())
        return;
    // A library that is not there is no error: the economy program is optional.
    std::string error;
    // The error text is dropped here; a caller learns the outcome from ZuvurozaBound().
    LoadZuvuroza(ResolvePath(moduleDir + "EXE/"), error);
}

void UnbindEconomyLibrary() {
    UnloadZuvuroza();
}

bool ZuvurozaBound() {
    return IsZuvurozaLoaded();
}

int32_t OX_FindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count) {
    return CallFindProdgrene(memberNo, buffer, bufSize, count);
}

namespace {

// The positions of the article look-up's entries in ZuvurozaEntryNames.
constexpr size_t StartFindVareKontoEntry = 1;
constexpr size_t SlutFindVareKontoEntry = 2;
constexpr size_t FindVareKontoMSEntry = 4;

using TStartFindVareKonto = void (*)(const uint8_t* member, int32_t mode);
using TSlutFindVareKonto = void (*)();
using TFindVareKontoMS = int32_t (*)(const uint8_t* member, const uint8_t* article, int32_t* kontoNr,
                                     char* letterA, char* letterB);

// A length byte and at most 255 Windows-1252 characters.
struct TShortText {
    // Converts before cutting, so the limit counts Windows-1252 bytes and cannot split a UTF-8
    // sequence: 300 letters become 300 bytes, are cut to 255, and Bytes[0] holds 255.
    explicit TShortText(const std::string& utf8) {
        const std::string bytes = Utf8ToCp1252(utf8).substr(0, 255);
        Bytes[0] = static_cast<uint8_t>(bytes.size());
        std::memcpy(Bytes + 1, bytes.data(), bytes.size());
    }
    // Zeroed before the constructor body runs, so the bytes after a short text are defined; 1 +
    // 255 bytes fill the array exactly.
    uint8_t Bytes[256] = {};
};

// T must be the exact signature of the entry at that index, since the cast checks nothing; an
// unbound entry comes out as null, which the callers test.
template <class T> T Entry(size_t index) {
    return reinterpret_cast<T>(ZuvurozaBinding().Entries[index]);
}

} // namespace

void StartFindVareKonto(const std::string& member, int32_t mode) {
    if (auto start = Entry<TStartFindVareKonto>(StartFindVareKontoEntry)) {
        const TShortText text(member);
        start(text.Bytes, mode);
    }
}

void SlutFindVareKonto() {
    if (auto slut = Entry<TSlutFindVareKonto>(SlutFindVareKontoEntry))
        slut();
}

int32_t FindVareKontoMS(const std::string& member, const std::string& article, int32_t& kontoNr,
                        char& letterA, char& letterB) {
    auto find = Entry<TFindVareKontoMS>(FindVareKontoMSEntry);
    if (find == nullptr)
        throw EKvKanIkkeKaldes("OX_FindVareKontoMS", "ZUVUROZA.DLL");
    const TShortText memberText(member);
    const TShortText articleText(article);
    // The library writes straight into the caller's variables, and its return value is passed on
    // without being interpreted.
    return find(memberText.Bytes, articleText.Bytes, &kontoNr, &letterA, &letterB);
}

} // namespace kv
