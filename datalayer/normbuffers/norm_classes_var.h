// The variable-norm table buffers (norms with validity periods and an integer key) and their look-ups.
#pragma once

#include <memory>

#include "datalayer/normbuffers/dbb_var_norm.h"

namespace kv {

// keyColumn: the integer key of FindVar (nullptr: none, any record valid at the date). Find by
// the named columns, and validity at the date column of rec when dateColumn is given.
class TDBBVarNormTable : public TDBBVarNorm {
public:
    TDBBVarNormTable(ODBCTableNo table, const char* keyColumn, std::initializer_list<const char*> findKey = {},
                     const char* validAtColumn = nullptr);

    bool Find(void* rec, int32_t& index) override;
    // FindVar by the key; EKvMissingData "¤0 %0:s har intet normnr '%1:d'" when none is valid.
    void GetByNormNo(int32_t normNo, const TDateRec& date, void* rec);
    // FindVar; found, the record is copied into rec. True when not found.
    bool FindByKeyAt(void* rec, int32_t& index, int32_t key, const TDateRec& date);

private:
    std::unique_ptr<TColumnKey> key_;
    int32_t validAt_ = -1;
    int32_t from_ = -1;
    int32_t to_ = -1;
};

#define KV_VAR_NORM(Class, ...)                                                                              \
    class Class : public TDBBVarNormTable {                                                                  \
    public:                                                                                                  \
        Class() : TDBBVarNormTable(__VA_ARGS__) {}                                                           \
    };
KV_VAR_NORM(TDBBN_FikseringType, M_N_FIKSERINGTYPE, "NFK_NORMNR")
KV_VAR_NORM(TDBBReformType, M_REFORMTYPE, "RFM_NORMNR")
KV_VAR_NORM(TDBBEUArter, M_EUARTER, "EUA_NORMNR")
KV_VAR_NORM(TDBBOkologiArter, M_OKOLOGIARTER, "OKA_NORMNR")
KV_VAR_NORM(TDBBLovGdnType, M_LOVGDNTYPE, "LGT_NORMNR")
KV_VAR_NORM(TDBBBasis_N_Min, M_BASIS_N_MIN, "BNM_GRIDELEMENT")
KV_VAR_NORM(TDBBGeo_N_Min, M_GEO_N_MIN, "GNM_GRIDELEMENT", {"GNM_GRIDELEMENT", "GNM_JB_GRUPPE"}, "GNM_NORMTID")
KV_VAR_NORM(TDBBKlima, M_KLIMA, "KLI_GRIDELEMENT")
KV_VAR_NORM(TDBBNsNedbor, M_NSNEDBOR, "NSN_GRIDELEMENT")
KV_VAR_NORM(TDBBHusdyrProdParam, M_HUSDYRPRODPARAM, "HPP_NORMNR")
KV_VAR_NORM(TDBBLovEftervirkKrav, M_LOVEFTERVIRKKRAV, "LEK_LOVEFTERVIRKKRAVNR")
KV_VAR_NORM(TDBBLovKrav, M_LOVKRAV, "LVK_LOVKRAVNR")
KV_VAR_NORM(TDBBModtagetGdnType, M_MODTAGETGDNTYPE, "MGD_ID")
KV_VAR_NORM(TDBBStdGdnProduktion, M_STDGDNPRODUKTION, "SGP_NORMNR")
KV_VAR_NORM(TDBBHektarTilskud, M_HEKTARTILSKUD, nullptr,
            {"HAT_REFORMHOVEDTYPENR", "HAT_REFORMUNDERTYPENR", "HAT_ORDNING"}, "HAT_NORMTID")
KV_VAR_NORM(TDBBPraemiebelob, M_PRAEMIEBELOB, "PBL_PRAEMIETYPE")
KV_VAR_NORM(TDBBRapporter, M_RAPPORTER, "RAP_NORMNR")
KV_VAR_NORM(TDBBReglerAfgr, M_REGLERAFGR, "RGA_EFTERAFGRTYPE", {"RGA_EFTERAFGRTYPE", "RGA_NORMTID"})
KV_VAR_NORM(TDBBNModelNiveau, M_NMODELNIVEAU, nullptr)
KV_VAR_NORM(TDBBUdtagOrdning, M_UDTAGORDNING, nullptr)
KV_VAR_NORM(TDBBBIMAAL, M_BIMAAL, "BIM_PCPAFGR")
#undef KV_VAR_NORM

class TDBBUdbType : public TDBBVarNormTable {
public:
    TDBBUdbType() : TDBBVarNormTable(M_UDBTYPE, "UDB_NORMNR") {}
    bool FindByNormNo(void* rec, int32_t& index, int32_t normNo, const TDateRec& date) {
        return FindByKeyAt(rec, index, normNo, date);
    }
};

class TDBBStdOmraade : public TDBBVarNormTable {
public:
    TDBBStdOmraade() : TDBBVarNormTable(M_STDOMRAADE, "SOM_KOMMUNENR") {}
    bool FindByKommune(void* rec, int32_t& index, int32_t kommuneNr, const TDateRec& date) {
        return FindByKeyAt(rec, index, kommuneNr, date);
    }
};

// The national variety groups: all rows at every level; the list takes SOG_UDVALG "J" rows.
class TDBBSortsGrupper : public TDBBVarNormTable {
public:
    TDBBSortsGrupper() : TDBBVarNormTable(M_SORTSGRUPPER, "SOG_NORMNR") {}
    bool IncludeInList(const void* recPtr) override;
};

class TDBBPLDBekendtgorelse : public TDBBVarNormTable {
public:
    TDBBPLDBekendtgorelse() : TDBBVarNormTable(M_PLDBEKENDTGORELSE, "BKG_NORMNR") {}
    // The record of BKG_NORMNR valid at Rec's BKG_NORMTID whose quota factors are 0 or Rec's and
    // whose soil group is Rec's, else the last such record of soil group 0.
    bool Find(void* rec, int32_t& index) override;
};

class TDBBPrognose_N_Min : public TDBBVarNormTable {
public:
    TDBBPrognose_N_Min() : TDBBVarNormTable(M_PROGNOSE_N_MIN, "PNM_GRIDELEMENT") {}
    void FindValue(int32_t gridElement, int32_t jbGruppe, const TDateRec& date, bool& found, void* rec);
};

class TDBBHusdyrType : public TDBBVarNormTable {
public:
    TDBBHusdyrType() : TDBBVarNormTable(M_HUSDYRTYPE, "HDT_NORMNR", {"HDT_NORMNR"}, "HDT_NORMTID") {}
    // The type valid on 1 August of fertYear - 1; EKvMissingData
    // "¤0 %0:s indeholder ingen nøgle med værdien %1:d i gødningsåret %2:d" when none.
    void GetForYear(int32_t typeNo, int32_t fertYear, void* rec);
    int32_t LastYear = 0;
};

class TDBBRegler : public TDBBVarNormTable {
public:
    TDBBRegler() : TDBBVarNormTable(M_REGLER, nullptr) {}
    // EKvMissingData "¤0 %0:s har ingen record " when no record is valid on date.
    void GetValid(const TDateRec& date, void* rec);
};

} // namespace kv
