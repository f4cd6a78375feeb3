// The closed- and fixed-norm table buffers and their look-ups.
#pragma once

#include <memory>
#include <string>

#include "datalayer/buffers/buffer_cache_link.h"
#include "datalayer/buffers/record_cache.h"
#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

// A fixed-norm table whose level rows are all rows (empty), NiveauWhere, or NormRefWhere on a
// reference column; Find by the named key columns when there are any.
class TDBBFastNormTable : public TDBBFastNorm {
public:
    enum class TWhere { All, Niveau, NormRef };
    TDBBFastNormTable(ODBCTableNo table, TWhere where = TWhere::All, const char* refColumn = nullptr,
                      std::initializer_list<const char*> findKey = {}, TConnection connection = TConnection::ByLevel);

    std::string GetWhere(char level) override;
    bool Find(void* rec, int32_t& index) override;

private:
    TWhere where_;
    std::string refColumn_;
    std::unique_ptr<TColumnKey> key_;
};

#define KV_FIXED_NORM(Class, ...)                                                                            \
    class Class : public TDBBFastNormTable {                                                                 \
    public:                                                                                                  \
        Class() : TDBBFastNormTable(__VA_ARGS__) {}                                                          \
    };
using TFastWhere = TDBBFastNormTable::TWhere;
KV_FIXED_NORM(TDBBStdBehandling, M_STDBEHANDLING, TFastWhere::NormRef, "SBH_STDPLANREF")
KV_FIXED_NORM(TDBBStdMarkForbrug, M_STDMARKFORBRUG, TFastWhere::NormRef, "SMF_STDPLANREF")
KV_FIXED_NORM(TDBBStdMarkFbPakke, M_STDMARKFBPAKKE, TFastWhere::NormRef, "SFP_STDPLANREF")
KV_FIXED_NORM(TDBBStdProblem, M_STDPROBLEM, TFastWhere::NormRef, "SPR_STDPLANREF")
KV_FIXED_NORM(TDBBBI_Andre, M_BI_ANDRE, TFastWhere::NormRef, "BIA_MIDDELHANDNAVNREF",
              {"BIA_PCPAFGR_ID", "BIA_PROBLEM_NR", "BIA_MIDDELHANDNAVNREF", "BIA_MIDDELHANDNAVNTID"})
KV_FIXED_NORM(TDBBBI_Ukrudt, M_BI_UKRUDT, TFastWhere::NormRef, "BIU_MIDDELHANDNAVNREF",
              {"BIU_PCPAFGR_ID", "BIU_SPRTID_ID", "BIU_MIDDELHANDNAVNTID", "BIU_MIDDELHANDNAVNREF"})
KV_FIXED_NORM(TDBBHovedForh, M_HOVEDFORH)
KV_FIXED_NORM(TDBBBIHSpec, M_BIHSPEC)
KV_FIXED_NORM(TDBBSortsIndeks, M_SORTSINDEKS)
KV_FIXED_NORM(TDBBN_AfgrType, M_N_AFGRTYPE, TFastWhere::All, nullptr, {"NAF_ID"})
KV_FIXED_NORM(TDBBN_AfgrTypeMData, M_N_AFGRTYPEMDATA)
KV_FIXED_NORM(TDBBPCPAfgr, M_PCPAFGR, TFastWhere::All, nullptr, {"PCP_ID"})
KV_FIXED_NORM(TDBBRapsKoder, M_RAPSKODER)
KV_FIXED_NORM(TDBBStdN_Deling, M_STDN_DELING, TFastWhere::NormRef, "SND_STDAFGRREF")
KV_FIXED_NORM(TDBBStdKommune, M_STDKOMMUNE, TFastWhere::All, nullptr, {"SKM_KOMMUNENR"})
KV_FIXED_NORM(TDBBTilledningsTyper, M_TILLEDNINGSTYPER)
KV_FIXED_NORM(TDBBDiverseNormer, M_DIVERSENORMER)
KV_FIXED_NORM(TDBBJbParametre, M_JBPARAMETRE)
KV_FIXED_NORM(TDBBNStofAfvStraf, M_NSTOFAFVSTRAF)
KV_FIXED_NORM(TDBBOptimeringsKonst, M_OPTIMERINGSKONST)
KV_FIXED_NORM(TDBBVaekstStadier, M_VAEKSTSTADIER)
KV_FIXED_NORM(TDBBAdmNormData, M_ADMNORMDATA)
KV_FIXED_NORM(TDBBNormRelease, M_NORMRELEASE)
KV_FIXED_NORM(TDBBAdmLukNormData, M_ADMLUKNORMDATA)
KV_FIXED_NORM(TDBBStrukVers, M_STRUKVERS)
// Plant-protection tables delivered in the plant-protection file, and two read where a
// connection exists.
KV_FIXED_NORM(TDBBAnerkendelser, M_ANERKENDELSER, TFastWhere::All, nullptr, {}, TConnection::None)
KV_FIXED_NORM(TDBBMiddelAfgr, M_MIDDELAFGR, TFastWhere::All, nullptr, {}, TConnection::None)
KV_FIXED_NORM(TDBBMarkReg, M_MARKREG)
KV_FIXED_NORM(TDBBTankBlandinger, M_TANKBLANDINGER, TFastWhere::All, nullptr, {}, TConnection::None)
#undef KV_FIXED_NORM

class TDBBPriser : public TDBBFastNormTable {
public:
    TDBBPriser() : TDBBFastNormTable(M_PRISER, TFastWhere::Niveau) {}
    // The best price valid on date for the price subject and price kind (prisEmne, prisSpec) by
    // the references of the three levels; both MissingInt when there is none.
    void FindPrice(int32_t& price, int32_t& index, std::string_view refL1, std::string_view refL2,
                   std::string_view refV, std::string_view refE, int32_t prisEmne, int32_t prisSpec,
                   const TDateRec& date);
};

class TDBBStdUdbLinie : public TDBBFastNormTable {
public:
    TDBBStdUdbLinie();
    ~TDBBStdUdbLinie() override;
    // As Find with SUL_UDBTYPENR compared without its last digit; answers are cached until the
    // buffer changes, is cleared or reloaded.
    bool FindPKIgnoreLastDigit(void* rec, int32_t& index);
    TCache& Cache() { return *cache_; }

private:
    std::unique_ptr<TCache> cache_;
    std::unique_ptr<TBufferCacheLink> cacheLink_;
};

class TDBBEnheder : public TDBBFastNormTable {
public:
    TDBBEnheder() : TDBBFastNormTable(M_ENHEDER, TFastWhere::All, nullptr, {"ENH_ID"}) {}
    // EKvMissingData "¤0 %0:s indeholder ingen nøgle med værdien %1:d" when there is none.
    void GetById(int32_t id, void* rec);
};

class TDBBFasteTekster : public TDBBFastNormTable {
public:
    TDBBFasteTekster() : TDBBFastNormTable(M_FASTETEKSTER, TFastWhere::All, nullptr, {"FTK_TEKSTGRUPPE", "FTK_TEKSTNR"}) {}
    // FTK_TEKST into dest (31 bytes, Windows-1252); EKvMissingData
    // "¤0 %0:s indeholder ingen nøgle med værdien %1:d, %2:d" when there is none.
    void GetText(int32_t group, int32_t no, char* dest);
};

// Find: NST_VEJLEDER equal ignoring letter case and NST_VEJL_NR equal.
class TDBBNormsaet : public TDBBFastNormTable {
public:
    TDBBNormsaet() : TDBBFastNormTable(M_NORMSAET) {}
    bool Find(void* rec, int32_t& index) override;
};

} // namespace kv
