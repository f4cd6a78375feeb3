// The business-model buffers of the property database and the plant-protection, weather and
// conversion tables that have no look-ups of their own.
#pragma once

#include "datalayer/normbuffers/dbb_ejd_data.h"
#include "datalayer/normbuffers/dbb_gen_tables.h"
#include "datalayer/normbuffers/dbb_mon_norm.h"

namespace kv {

// Serves property tables that differ only in their table number and find key. The rows come from
// TDBBEjdData's Load; this class adds only the choice of columns that Find compares.
class TDBBEjdDataTable : public TDBBEjdData {
public:
    // The names must be columns of the given table, because the key is built from Layout() here in
    // the constructor. The base gets the table number first, so the layout is known by then. The
    // key does not change afterwards.
    TDBBEjdDataTable(ODBCTableNo table, std::initializer_list<const char*> findKey = {});
    // Returns true when no record matches, the reverse of what the name suggests; the search
    // values are taken from rec.
    bool Find(void* rec, int32_t& index) override;

private:
    // Null when no columns were named, and Find then goes to the base class. The buffer owns the
    // key, so it cannot be copied implicitly.
    std::unique_ptr<TColumnKey> key_;
};

// Makes a class whose constructor takes no arguments and passes fixed ones to Base. The arguments
// are variadic because a list of several column names contains commas, which the preprocessor
// would otherwise take as separators. For TDBBBMAktiv the constructor becomes
// TDBBEjdDataTable(M_BMAKTIV, {"AKT_ID"}).
#define KV_TABLE_CLASS(Class, Base, ...)                                                                     \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        Class() : Base(__VA_ARGS__) {}                                                                       \
    };

// Of the tables in this group only TDBBBMAktiv names its find column; the others leave the list
// empty and so use the base class's Find.
KV_TABLE_CLASS(TDBBBMKunde, TDBBEjdDataTable, M_BMKUNDER)
KV_TABLE_CLASS(TDBBBMAktiv, TDBBEjdDataTable, M_BMAKTIV, {"AKT_ID"})
KV_TABLE_CLASS(TDBBKontinuitet, TDBBEjdDataTable, M_KONTINUITET)
KV_TABLE_CLASS(TDBBBMProdSaet, TDBBEjdDataTable, M_BMPRODSAET)
KV_TABLE_CLASS(TDBBBMProdSaetAktiv, TDBBEjdDataTable, M_BMPRODSAETAKTIV)

class TDBBBMVaerdi : public TDBBEjdDataTable {
public:
    // No find key is named. DeleteValuesFrom does not use Find either: several records can share
    // an asset and unit type, so it reads them all.
    TDBBBMVaerdi() : TDBBEjdDataTable(M_BMVAERDI) {}
    // Deletes, from the last record back, the asset's values of the unit type from fromYear on,
    // inside one batch of the notification system (ended also when a deletion fails).
    virtual void DeleteValuesFrom(int32_t aktivId, int32_t typeEnhed, int32_t fromYear);
};

// The monitored machine links.
class TDBBMaskinTilknytning : public TDBBMonNorm {
public:
    // KeyOffset stays 0, so ReadNormRef takes the reference from the start of the record.
    TDBBMaskinTilknytning() : TDBBMonNorm(M_MASKINTILKNYTNING) {}
    // Limits the rows to those of the level being loaded, by the same condition as the open norms
    // use.
    std::string GetWhere(char level) override { return NiveauWhere(level); }
};

using TC = TDBBAll::TConnection;
// The plant-protection classes hand TC::None to the base constructor, except TDBBForhandler and
// TDBBVejr, which keep the default connection. Those on TDBBPCPTables or TDBBPCPTextTables inherit
// the GetRecPtr that loads first, whereas TDBBVejrUkr stands directly on TDBBAll and does not get
// that override. The choice of base therefore matters when a table is added: code that asks for a
// record's address before anything else relies on it.
KV_TABLE_CLASS(TDBBMiddel, TDBBPCPTables, M_MIDDEL, TC::None)
KV_TABLE_CLASS(TDBBForhandler, TDBBPCPTables, M_FORHANDLER)
KV_TABLE_CLASS(TDBBSprtMetode, TDBBPCPTables, M_SPRTMETODE, TC::None)
KV_TABLE_CLASS(TDBBMiddelRS, TDBBPCPTables, M_MIDDELRS, TC::None)
KV_TABLE_CLASS(TDBBRisSik, TDBBPCPTables, M_RISSIK, TC::None)
KV_TABLE_CLASS(TDBBVirkMiddel, TDBBPCPTables, M_VIRKMIDDEL, TC::None)
KV_TABLE_CLASS(TDBBBlanding, TDBBPCPTables, M_BLANDING, TC::None)
KV_TABLE_CLASS(TDBBVirkStof, TDBBPCPTables, M_VIRKSTOF, TC::None)
KV_TABLE_CLASS(TDBBSortsliste, TDBBPCPTables, M_SORTSLISTE, TC::None)
KV_TABLE_CLASS(TDBBSortsKarak, TDBBPCPTables, M_SORTSKARAK, TC::None)
KV_TABLE_CLASS(TDBBSortsegenskab, TDBBPCPTables, M_SORTSEGENSKAB, TC::None)
KV_TABLE_CLASS(TDBBBekBehov, TDBBPCPTables, M_BEKBEHOV, TC::None)
KV_TABLE_CLASS(TDBBBetydn_Eval, TDBBPCPTables, M_BETYDN_EVAL, TC::None)
KV_TABLE_CLASS(TDBBEfteraarbetydn_Eval, TDBBPCPTables, M_EFTERAARBETYDN_EVAL, TC::None)
KV_TABLE_CLASS(TDBBStrRel, TDBBPCPTables, M_STRREL, TC::None)
KV_TABLE_CLASS(TDBBEfteraarBetydn, TDBBPCPTables, M_EFTERAARBETYDN, TC::None)
KV_TABLE_CLASS(TDBBBetydn, TDBBPCPTables, M_BETYDN, TC::None)
KV_TABLE_CLASS(TDBBAfgrUdb, TDBBPCPTables, M_AFGRUDB, TC::None)
KV_TABLE_CLASS(TDBBDoseSortFakt, TDBBPCPTables, M_DOSESORTFAKT, TC::None)
KV_TABLE_CLASS(TDBBUdviklFakt, TDBBPCPTables, M_UDVIKLFAKT, TC::None)
KV_TABLE_CLASS(TDBBDagUdvikl, TDBBPCPTables, M_DAGUDVIKL, TC::None)
KV_TABLE_CLASS(TDBBMidProb, TDBBPCPTables, M_MIDPROB, TC::None)
KV_TABLE_CLASS(TDBBSkadModel, TDBBPCPTables, M_SKADMODEL, TC::None)
KV_TABLE_CLASS(TDBBSygModel, TDBBPCPTables, M_SYGMODEL, TC::None)
KV_TABLE_CLASS(TDBBDoseSyg, TDBBPCPTables, M_DOSESYG, TC::None)
KV_TABLE_CLASS(TDBBSygDagReg, TDBBPCPTables, M_SYGDAGREG, TC::None)
KV_TABLE_CLASS(TDBBSygOptaell, TDBBPCPTables, M_SYGOPTAELL, TC::None)
KV_TABLE_CLASS(TDBBAfgrSkInt, TDBBPCPTables, M_AFGRSKINT, TC::None)
KV_TABLE_CLASS(TDBBInterval, TDBBPCPTables, M_INTERVAL, TC::None)
KV_TABLE_CLASS(TDBBPletModel, TDBBPCPTables, M_PLETMODEL, TC::None)
KV_TABLE_CLASS(TDBBDosePlet, TDBBPCPTables, M_DOSEPLET, TC::None)
KV_TABLE_CLASS(TDBBPCPParm, TDBBPCPTables, M_PCPPARM, TC::None)
KV_TABLE_CLASS(TDBBAfgrPlan, TDBBPCPTables, M_AFGRPLAN, TC::None)
KV_TABLE_CLASS(TDBBUdenStrategi, TDBBPCPTables, M_UDENSTRATEGI, TC::None)
KV_TABLE_CLASS(TDBBMedStrategi, TDBBPCPTables, M_MEDSTRATEGI, TC::None)
KV_TABLE_CLASS(TDBBJordmiddelAnv, TDBBPCPTables, M_JORDMIDDELANV, TC::None)
KV_TABLE_CLASS(TDBBKlimaFakt, TDBBPCPTables, M_KLIMAFAKT, TC::None)
KV_TABLE_CLASS(TDBBUkrStressFakt, TDBBPCPTables, M_UKRSTRESSFAKT, TC::None)
KV_TABLE_CLASS(TDBBTankBlandSyg, TDBBPCPTables, M_TANKBLANDSYG, TC::None)
KV_TABLE_CLASS(TDBBADMPartnere, TDBBPCPTables, M_ADMPARTNERE, TC::None)
KV_TABLE_CLASS(TDBBVejr, TDBBPCPTables, M_VEJR)
KV_TABLE_CLASS(TDBBAddVirk, TDBBPCPTextTables, M_ADDVIRK, TC::None)
KV_TABLE_CLASS(TDBBSprtTeknik, TDBBPCPTextTables, M_SPRTTEKNIK, TC::None)
KV_TABLE_CLASS(TDBBProbTyp, TDBBPCPTextTables, M_PROBTYP, TC::None)
KV_TABLE_CLASS(TDBBGronVejl, TDBBPCPTextTables, M_GRONVEJL, TC::None)
KV_TABLE_CLASS(TDBBKarakterSkala, TDBBPCPTextTables, M_KARAKTERSKALA, TC::None)
KV_TABLE_CLASS(TDBBUkrStr, TDBBPCPTextTables, M_UKRSTR, TC::None)
KV_TABLE_CLASS(TDBBSprtTid, TDBBPCPTextTables, M_SPRTTID, TC::None)
KV_TABLE_CLASS(TDBBSaaTid, TDBBPCPTextTables, M_SAATID, TC::None)
KV_TABLE_CLASS(TDBBUkrAntal, TDBBPCPTextTables, M_UKRANTAL, TC::None)
KV_TABLE_CLASS(TDBBAfgrkond, TDBBPCPTextTables, M_AFGRKOND, TC::None)
KV_TABLE_CLASS(TDBBVejrUkr, TDBBAll, M_VEJRUKR, TC::None)
// The conversion's tables, read whole over their connection.
KV_TABLE_CLASS(TDBBRAVN_Opland, TDBBGenTables, AAD_OPLAND)
KV_TABLE_CLASS(TDBBRAVN_DelOpland, TDBBGenTables, AAD_DELOPLAND)
KV_TABLE_CLASS(TDBBWMT_AfloebsForhold, TDBBTextTables, KO_AFLOEBSFORHOLD)
KV_TABLE_CLASS(TDBBWMT_EnsilageType, TDBBTextTables, KO_ENSILAGETYPE)
KV_TABLE_CLASS(TDBBWMT_IDSt, TDBBTextTables, KO_IDST)
KV_TABLE_CLASS(TDBBWMT_PLDNormAndreForfr, TDBBTextTables, KO_PLDNORMANDREFORFR)
KV_TABLE_CLASS(TDBBWMT_Interv, TDBBTextTables, KO_INTERV)
KV_TABLE_CLASS(TDBBWMT_Kontakt, TDBBTextTables, KO_KONTAKT)
KV_TABLE_CLASS(TDBBWMT_MarkAnv, TDBBTextTables, KO_MARKANV)
KV_TABLE_CLASS(TDBBWMT_OpbForm, TDBBTextTables, KO_OPBFORM)
KV_TABLE_CLASS(TDBBWMT_OpbSted, TDBBTextTables, KO_OPBSTED)
KV_TABLE_CLASS(TDBBWMT_StType, TDBBTextTables, KO_STTYPE)
KV_TABLE_CLASS(TDBBLKMaskiner, TDBBGenTables, LK_MASKINER)
#undef KV_TABLE_CLASS

} // namespace kv
