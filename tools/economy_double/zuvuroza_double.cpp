// A stand-in for the economy program's library in tests: OX_FindProdGrene reports the production
// branches given in the environment and writes them as a transfer file of 40-byte records;
// OX_FindVareKontoMS answers an article's account and unit letters from the environment, between
// OX_StartFindVareKonto and OX_SlutFindVareKonto; OX_DLL_Version answers 1. The other entries of
// the real library are absent.
//
//   KV_ECONOMY_BRANCHES   "number=text;number=text;..." (texts in UTF-8, stored as Windows-1252)
//   KV_ECONOMY_FILE       where the transfer file goes
//   KV_ECONOMY_COUNT      the count to report when it should differ from the file's entries
//   KV_ECONOMY_ACCOUNTS   "article number=account:letters;..." by the article's first 16
//                         characters, letters two characters ("--" without units); an article
//                         not listed gets account 0 and "--"
//   KV_ECONOMY_LOG        a file the article calls are appended to, one line each:
//                         "Start <member> <mode>", "Find <article number>", "Slut"
//   KV_ECONOMY_REENTER    a library already loaded by the caller (mark.so or Xferev.so) that
//                         this library calls back while the caller's own call runs, as a second
//                         caller would (member 1234, harvest year 2003): when it is loaded, and
//                         in OX_StartFindVareKonto; the answer is logged as
//                         "Reenter <result> <code> <text>"
//   KV_ECONOMY_FILE_LIMIT OX_StartFindVareKonto lowers the process's file-size limit to this many
//                         bytes, as a disk that fills while the caller works (what the caller
//                         copied before is whole; what it writes after fails)
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datalayer/buffers/table_block_header.h"
#include "platform/code_page.h"

namespace {

#pragma pack(push, 4)
struct Entry {
    int32_t Number;
    uint8_t TextLength;
    char Text[35];
};
#pragma pack(pop)
static_assert(sizeof(Entry) == 40);

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

std::vector<Entry> Branches() {
    std::vector<Entry> entries;
    std::string list = Env("KV_ECONOMY_BRANCHES");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            Entry e{};
            e.Number = std::atoi(item.substr(0, eq).c_str());
            const std::string text = kv::Utf8ToCp1252(item.substr(eq + 1));
            e.TextLength = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof e.Text));
            std::memcpy(e.Text, text.data(), e.TextLength);
            entries.push_back(e);
        }
        start = end + 1;
    }
    return entries;
}

bool WriteFile(const std::string& name, const std::vector<Entry>& entries) {
    kv::TableBlockHeader h;
    h.BlockSize = 1;
    h.RecSize = sizeof(Entry);
    h.Count = static_cast<int32_t>(entries.size());
    h.AllocBytes = h.Count * h.RecSize;
    h.Mode = 1;
    std::memcpy(h.Name.data(), "PGB", 3);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    const auto bytes = h.Encode();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!entries.empty())
        ok = ok && std::fwrite(entries.data(), sizeof(Entry), entries.size(), f) == entries.size();
    return std::fclose(f) == 0 && ok;
}

void LogCall(const std::string& line);

void LowerFileLimit() {
    const std::string limit = Env("KV_ECONOMY_FILE_LIMIT");
    if (limit.empty())
        return;
    rlimit r{};
    if (::getrlimit(RLIMIT_FSIZE, &r) == 0) {
        r.rlim_cur = std::strtoull(limit.c_str(), nullptr, 10);
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
}

// The caller's library called back from inside its own call; its answer goes to the log.
void Reenter() {
    const std::string library = Env("KV_ECONOMY_REENTER");
    if (library.empty())
        return;
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        LogCall("Reenter: " + library + " is not loaded");
        return;
    }
    const uint8_t member[] = {4, '1', '2', '3', '4'};
    uint8_t text[256] = {};
    int32_t code = 0;
    int32_t result = 0;
    using TBudget = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const void*, const void*,
                                uint8_t, uint8_t, uint8_t*, int32_t, int32_t*);
    using TLastError = void (*)(int32_t*, uint8_t*, int32_t);
    using TSaveToBin = int32_t (*)(int32_t, const uint8_t*, const uint8_t*, uint8_t*, int32_t);
    if (auto budget = reinterpret_cast<TBudget>(::dlsym(handle, "MX_HentBPosterMS"))) {
        const int16_t date[3] = {2003, 1, 1};
        uint8_t name[256] = {};
        int32_t count = 0;
        result = budget(member, 0, 0, 0, 2003, date, date, 0, 0, name, 255, &count);
        if (auto lastError = reinterpret_cast<TLastError>(::dlsym(handle, "MX_GetLastError")))
            lastError(&code, text, 255);
    } else if (auto save = reinterpret_cast<TSaveToBin>(::dlsym(handle, "saveToBin"))) {
        const uint8_t source[] = {0};
        result = save(2003, source, member, text, 255);
    }
    ::dlclose(handle);
    LogCall("Reenter " + std::to_string(result) + " " + std::to_string(code) + " " +
            std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

// Loaded by the caller's first call, while that call runs.
__attribute__((constructor)) void Loaded() {
    Reenter();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t OX_FindProdGrene(int32_t, char* buffer,
                                                                           int32_t bufSize, int32_t* count) {
    const std::vector<Entry> entries = Branches();
    const std::string file = Env("KV_ECONOMY_FILE");
    if (file.empty() || !WriteFile(file, entries) || bufSize < 1)
        return 1;
    const size_t n = std::min<size_t>({file.size(), static_cast<size_t>(bufSize), 255});
    buffer[0] = static_cast<char>(n);
    std::memcpy(buffer + 1, file.data(), n);
    const std::string reported = Env("KV_ECONOMY_COUNT");
    *count = reported.empty() ? static_cast<int32_t>(entries.size()) : std::atoi(reported.c_str());
    return 0;
}

namespace {

void LogCall(const std::string& line) {
    const std::string file = Env("KV_ECONOMY_LOG");
    if (file.empty())
        return;
    if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string ShortText(const uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void OX_StartFindVareKonto(const uint8_t* member,
                                                                             int32_t mode) {
    LogCall("Start " + ShortText(member) + " " + std::to_string(mode));
    LowerFileLimit();
    Reenter();
}

extern "C" __attribute__((visibility("default"))) void OX_SlutFindVareKonto() {
    LogCall("Slut");
}

extern "C" __attribute__((visibility("default"))) int32_t
OX_FindVareKontoMS(const uint8_t*, const uint8_t* article, int32_t* kontoNr, char* letterA, char* letterB) {
    const std::string number = ShortText(article).substr(0, 16);
    LogCall("Find " + number);
    *kontoNr = 0;
    *letterA = *letterB = '-';
    const std::string list = Env("KV_ECONOMY_ACCOUNTS");
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t eq = item.find('=');
        const size_t colon = item.find(':', eq);
        if (eq != std::string::npos && colon != std::string::npos && item.substr(0, eq) == number &&
            item.size() >= colon + 3) {
            *kontoNr = std::atoi(item.substr(eq + 1, colon - eq - 1).c_str());
            *letterA = item[colon + 1];
            *letterB = item[colon + 2];
        }
        start = end + 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t OX_DLL_Version() {
    return 1;
}
