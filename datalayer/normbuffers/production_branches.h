// A property's production branches: national and adviser rows from the norm files, own rows from
// what the economy program's library reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/normbuffers/dbb_mon_norm.h"

namespace kv {

// The economy library's production-branch entry: member number, a buffer that receives the
// transfer file's name as a length-prefixed text, its capacity (255) and the number of branches.
using TFindProdgreneEntry = int32_t (*)(int32_t memberNo, char* buffer, int32_t bufSize, int32_t* count);

// The economy library's entries, bound by these names when it loads (zuvuroza_loader.h).
inline constexpr std::array<const char*, 21> ZuvurozaEntryNames = {
    "OX_DLL_Version",        "OX_StartFindVareKonto", "OX_SlutFindVareKonto",  "OX_FindVareKonto",
    "OX_FindVareKontoMS",    "OX_FindSteder",         "OX_FindStederMS",       "OX_FindAlternativer",
    "OX_FindAlternativerMS", "OX_FindProdGrene",      "OX_FindProdGreneMS",    "OX_FindSum",
    "OX_FindSumMS",          "OX_StartHentBPoster",   "OX_StartHentBPosterMS", "OX_LaesBPoster",
    "OX_LaesBPosterMS",      "OX_StartHentKPoster",   "OX_StartHentKPosterMS", "OX_LaesKPoster",
    "OX_LaesKPosterMS"};
inline constexpr size_t ZuvurozaFindProdGrene = 9;

// Set by the loader of the economy library, cleared when it unloads it.
struct TZuvurozaBinding {
    void* LibHandle = nullptr;
    // By ZuvurozaEntryNames; nullptr for an entry the library lacks.
    std::array<void*, ZuvurozaEntryNames.size()> Entries{};
    TFindProdgreneEntry FindProdgreneEntry() const {
        return reinterpret_cast<TFindProdgreneEntry>(Entries[ZuvurozaFindProdGrene]);
    }
};
TZuvurozaBinding& ZuvurozaBinding();
bool IsZuvurozaLoaded();
// EKvKanIkkeKaldes naming OX_FindProdgrene and ZUVUROZA.DLL when the entry is not bound.
int32_t CallFindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count);

#pragma pack(push, 4)
struct TProdGrenEntry {
    int32_t Number;
    uint8_t TextLength; // 0-35
    char Text[35];
};
#pragma pack(pop)
static_assert(sizeof(TProdGrenEntry) == 40);

// The transfer file's branches.
class TProdGrenBuf : public TKvBuffer {
public:
    TProdGrenBuf();
    // EKvMissingData "TProdGrenBuf indexeret uden for lovligt område" outside 1..count.
    const TProdGrenEntry& GetEntry(int32_t index);
    // Empties the table and appends the file's first block (40-byte records, else EKvIOErr).
    void LoadFromFile(const std::string& fileName);
};

class TDBBProduktionsgrene : public TDBBMonNorm {
public:
    TDBBProduktionsgrene() : TDBBMonNorm(M_PRODUKTIONSGRENE) {}
    std::string GetWhere(char level) override { return NiveauWhere(level); }
    // Norm number PDG_PRODNR, part 0, level PDG_NIVEAU, source PDG_KILDE.
    void ReadNormRef(TNormRef& ref, const void* recPtr) override;
    // The rows, and at the own level with the library bound (not in batch mode, for a user of
    // level E) the own rows replaced by the library's branches.
    void ReadODBCRows(const std::string& where, int32_t delta) override;

private:
    void ImportBranches();
    void ReplaceOwnRows(TProdGrenBuf& branches, int32_t count, const std::string& memberNo);
};

} // namespace kv
