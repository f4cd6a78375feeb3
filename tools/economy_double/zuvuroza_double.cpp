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
