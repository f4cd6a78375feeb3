// The RAVN buffers of the conversion's own set: target tables, code and parameter tables, the
// monitoring norm tables and the fixed link tables (the id-handing link tables: link_buffers.h).
#pragma once

#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/normbuffers/dbb_gen_tables.h"
#include "datalayer/normbuffers/dbb_var_norm.h"
#include "datalayer/normbuffers/table_class.h"

namespace kv {

// Target tables.
KV_TABLE_CLASS(TDBBRAVN_Ejendom, TDBBGenTables, AAD_EJENDOM)
KV_TABLE_CLASS(TDBBRavnAfgraesning, TDBBRAVNTables, AAD_AFGRAESNING)
KV_TABLE_CLASS(TDBBRavnAfgroeder, TDBBRAVNTables, AAD_AFGROEDER)
KV_TABLE_CLASS(TDBBRavnAktivstof, TDBBRAVNTables, AAD_AKTIVSTOF)
KV_TABLE_CLASS(TDBBRavnArealspecifikation, TDBBRAVNTables, AAD_AREALSPECIFIKATION)
KV_TABLE_CLASS(TDBBRavnUdbinding, TDBBRAVNTables, AAD_BE_UDBIND)
KV_TABLE_CLASS(TDBBRavnDe, TDBBRAVNTables, AAD_DE)
KV_TABLE_CLASS(TDBBRavnDeloplandForh, TDBBRAVNTables, AAD_DELOPLAND_FORH)
KV_TABLE_CLASS(TDBBRavnDriftsperiode, TDBBRAVNTables, AAD_DRIFTSPER)
KV_TABLE_CLASS(TDBBRavnDriftsspecifikation, TDBBRAVNTables, AAD_DRIFTSSPECIFIKATION)
KV_TABLE_CLASS(TDBBRavnEnsilage, TDBBRAVNTables, AAD_ENSILAGE)
KV_TABLE_CLASS(TDBBRavnFjernet, TDBBRAVNTables, AAD_FJERNET)
KV_TABLE_CLASS(TDBBRavnGnsUdbytteGrp, TDBBRAVNTables, AAD_GNSUDBYTTEGRP)
KV_TABLE_CLASS(TDBBRavnGoedningsaftale, TDBBRAVNTables, AAD_GOEDNAFTAL)
KV_TABLE_CLASS(TDBBRavnGoedningsanalyse, TDBBRAVNTables, AAD_GOEDNINGSANALYSE)
KV_TABLE_CLASS(TDBBRavnGoedningsproduktion, TDBBRAVNTables, AAD_GOEDNPROD)
KV_TABLE_CLASS(TDBBRavnGroenareal, TDBBRAVNTables, AAD_GROENAREAL)
KV_TABLE_CLASS(TDBBTabRavnHandelsgoedning, TDBBRAVNTables, AAD_HANDGOEDN)
KV_TABLE_CLASS(TDBBRavnHusdyrgoedning, TDBBRAVNTables, AAD_HUSDGOEDN)
KV_TABLE_CLASS(TDBBRavnHusdyrhold, TDBBRAVNTables, AAD_HUSDYRHOLD)
KV_TABLE_CLASS(TDBBRavnJBAnalyse, TDBBRAVNTables, AAD_JBANALYSE)
KV_TABLE_CLASS(TDBBRavnJBProeve, TDBBRAVNTables, AAD_JBPROEVE)
KV_TABLE_CLASS(TDBBRavnKorrNHusdGdn, TDBBRAVNTables, AAD_KORRNHUSDGDN)
KV_TABLE_CLASS(TDBBRavnLageropgoerelse, TDBBRAVNTables, AAD_LAGEROPGOERELSE)
KV_TABLE_CLASS(TDBBRavnMarker, TDBBRAVNTables, AAD_MARKER)
KV_TABLE_CLASS(TDBBRavnMarkkronologi, TDBBRAVNTables, AAD_MARKKRON)
KV_TABLE_CLASS(TDBBRavnMarkoperation, TDBBRAVNTables, AAD_MARKOPERA)
KV_TABLE_CLASS(TDBBRavnMarkstation, TDBBRAVNTables, AAD_MARKSTATION)
KV_TABLE_CLASS(TDBBRavnMarkvanding, TDBBRAVNTables, AAD_MARKVANDING)
KV_TABLE_CLASS(TDBBRavnNormer, TDBBRAVNTables, AAD_NORMER)
KV_TABLE_CLASS(TDBBRavnOpbevaringskapacitet, TDBBRAVNTables, AAD_OPBEV_KAP)
KV_TABLE_CLASS(TDBBRavnPlantevaern, TDBBRAVNTables, AAD_PLANTEVAERN)
KV_TABLE_CLASS(TDBBProduktionsforhold, TDBBRAVNTables, AAD_PRODFORHOLD)
KV_TABLE_CLASS(TDBBRavnPunktkilder, TDBBRAVNTables, AAD_PUNKTKILDER)
KV_TABLE_CLASS(TDBBRavnTilledning, TDBBRAVNTables, AAD_TILLEDNING)

// The catch-crop area of a field, found by DAEAA_MRKID.
class TDBBRavnEfterAfgroedeAreal : public TDBBRAVNTables {
public:
    TDBBRavnEfterAfgroedeAreal() : TDBBRAVNTables(AAD_EFTERAFGROEDEAREAL) {}
    bool Find(void* rec, int32_t& index) override;
};

// Code and parameter tables.
KV_TABLE_CLASS(TDBBWMT_BedrLeder, TDBBTextTables, KO_BEDRLEDER)
KV_TABLE_CLASS(TDBBWMT_VirkMiddel, TDBBRAVNTables, KO_VIRKMIDDEL)

// The target's parameters by DKKV3_KODE (structure and code versions).
class TDBBWMT_KV3_Parameter : public TDBBTextTables {
public:
    TDBBWMT_KV3_Parameter() : TDBBTextTables(KO_KV3_PARAMETER) {}
    bool Find(void* rec, int32_t& index) override;
};

// The source's parameters by DKRAVN_KODE.
class TDBBWMT_RAVN_Parameter : public TDBBTextTables {
public:
    TDBBWMT_RAVN_Parameter() : TDBBTextTables(KO_RAVN_PARAMETER) {}
    bool Find(void* rec, int32_t& index) override;
};

// Livestock types: DKHDT_NORMNR equal and rec's DKHDT_NORMTID inside the row's period.
class TDBBLKHusdyrType : public TDBBVarNorm {
public:
    TDBBLKHusdyrType() : TDBBVarNorm(KO_HUSDYRTYPE_KV) {}
    bool Find(void* rec, int32_t& index) override;
};

KV_TABLE_CLASS(TDBBLKAfgroedeType, TDBBLKOpenNorm, LK_AFGROEDETYPE)

// The monitoring norm tables.
KV_TABLE_CLASS(TDBBNormTabN_Fix, TDBBRAVNTables, NT_NORM_N_FIX)

class TDBBNormTabNyttig : public TDBBRAVNTables {
public:
    TDBBNormTabNyttig() : TDBBRAVNTables(NT_NORM_NYTTIG) {}
    bool Find(void* rec, int32_t& index) override;
};

class TDBBNormTabKorrNyttig : public TDBBRAVNTables {
public:
    TDBBNormTabKorrNyttig() : TDBBRAVNTables(NT_NORM_KORR_NYTTIG) {}
    bool Find(void* rec, int32_t& index) override;
};

// DNNFJ_NORMNR and DNNFJ_UDBART equal and rec's DNNFJ_NORMTID inside the row's period.
class TDBBNormTabNFjernet : public TDBBRAVNTables {
public:
    TDBBNormTabNFjernet() : TDBBRAVNTables(NT_NORM_NFJERNET) {}
    bool Find(void* rec, int32_t& index) override;
};

// Manure types: L1GDT_KV3TYPENR equal and the category masks sharing a bit (a mask of 0 never
// matches).
class TDBBKonvTabGoedningsTyper : public TDBBKONVTables {
public:
    TDBBKonvTabGoedningsTyper() : TDBBKONVTables(LK_GOEDNINGSTYPER) {}
    bool Find(void* rec, int32_t& index) override;
};

class TDBBKonvTabHusdyrProdParam : public TDBBKONVTables {
public:
    TDBBKonvTabHusdyrProdParam() : TDBBKONVTables(LK_HUSDYRPRODPARAM) {}
    bool Find(void* rec, int32_t& index) override;
};

} // namespace kv
