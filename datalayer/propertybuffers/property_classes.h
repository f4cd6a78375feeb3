// The property-table buffers: property data, year buffers and the one variable norm among them.
#pragma once

#include <algorithm>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/business_model_classes.h"
#include "datalayer/propertybuffers/year_buffer.h"

namespace kv {

#define KV_EJD_CLASS(Class, ...)                                                                             \
    class Class : public TDBBEjdDataTable {                                                                  \
    public:                                                                                                  \
        Class() : TDBBEjdDataTable(__VA_ARGS__) {}                                                           \
    };
KV_EJD_CLASS(TDBBMark, M_MARK, {"MAR_ID"})
KV_EJD_CLASS(TDBBMarkBlok, M_MARKBLOK)
KV_EJD_CLASS(TDBBJordbundsAnalyse, M_JORDBUNDSANALYSE)
KV_EJD_CLASS(TDBBGdnLagerAar, M_GDNLAGERAAR)
KV_EJD_CLASS(TDBBGdnOverdrAar, M_GDNOVERDRAAR)
KV_EJD_CLASS(TDBBAfsatGdn, M_AFSATGDN)
KV_EJD_CLASS(TDBBEfterVirkOverdrEfterAfgr, M_EFTERVIRKOVERDREFTERAFGR)
KV_EJD_CLASS(TDBBFolgeSkrivelser, M_FOLGESKRIVELSER)
KV_EJD_CLASS(TDBBNavnListe, M_NAVNLISTE, {"NLT_NAVN_ID"})
KV_EJD_CLASS(TDBBHusdyrGdn_Regnskab, M_HUSDYRGDN_REGNSKAB)
KV_EJD_CLASS(TDBBAdmEjdData, M_ADMEJDDATA, {"AED_EJENDOM_ID"})
KV_EJD_CLASS(TDBBAdmEjdData2, M_ADMEJDDATA2)
KV_EJD_CLASS(TDBBMarkHistorik, M_MARKHISTORIK)
KV_EJD_CLASS(TDBBWMT_GdnLager, M_WMT_GDNLAGER, {"DMGLG_ID", "DMGLG_HOSTAAR"})
KV_EJD_CLASS(TDBBWMT_Bemaerk, M_WMT_BEMAERK, {"DMBEM_ID", "DMBEM_HOSTAAR"})
KV_EJD_CLASS(TDBBWMT_DelOpland_Mark, M_WMT_DELOPLAND_MARK)
KV_EJD_CLASS(TDBBWMT_MarkStation, M_WMT_MARKSTATION)
KV_EJD_CLASS(TDBBWMT_Ensilage, M_WMT_ENSILAGE)
#undef KV_EJD_CLASS

// A property-data table with an integer id column: GetById remembers its last answer.
class TDBBIdTable : public TDBBEjdDataTable {
public:
    TDBBIdTable(ODBCTableNo table, const char* idColumn);
    // EKvMissingData "¤0 %0:s indeholder ingen nøgle med værdien %1:d" when there is none.
    void GetById(int32_t id, void* rec);

private:
    int32_t idOffset_;
};

class TDBBDelmark : public TDBBIdTable {
public:
    TDBBDelmark() : TDBBIdTable(M_DELMARK, "DMK_ID") {}
    // Before position index, downwards: Rec's DMK_MARK_ID and, unless anyNo, DMK_DELMARKNR.
    // Not found: index 0, true.
    bool FindPrev(void* rec, int32_t& index, bool anyNo);
    bool FindLast(void* rec, int32_t& index, bool anyNo);
};

class TDBBGdnLager : public TDBBIdTable {
public:
    TDBBGdnLager() : TDBBIdTable(M_GDNLAGER, "GLG_ID") {}
};

class TDBBEjendomAar : public TDBBEjdDataTable {
public:
    TDBBEjendomAar() : TDBBEjdDataTable(M_EJENDOMAAR, {"EAA_AAR"}) {}
};

class TDBBWMT_EjendomInfo : public TDBBEjdDataTable {
public:
    TDBBWMT_EjendomInfo() : TDBBEjdDataTable(M_WMT_EJENDOMINFO, {"DMEIF_HOSTAAR"}) {}
    // The smallest and largest DMEIF_HOSTAAR; 9999 and -1 without rows.
    void YearRange(int32_t& firstYear, int32_t& lastYear);
};

// HGR_HANDGDNREF (case-sensitive), then HGR_AAR.
class TDBBHandGdn_Regnskab : public TDBBEjdDataTable {
public:
    TDBBHandGdn_Regnskab() : TDBBEjdDataTable(M_HANDGDN_REGNSKAB) {}
    int CompareRecs(const void* recA, const void* recB) override;
};

class TDBBEjendomInfo : public TDBBEjdDataTable {
public:
    TDBBEjendomInfo() : TDBBEjdDataTable(M_EJENDOMINFO) {}
    // The record valid from Rec's EIF_GYLDIGFRA, else the latest one valid from before it.
    bool FindValidFrom(void* rec, int32_t& index);
    // The NULL record with the municipality -1, the land figures 0 and the yes/no columns "N".
    void InitRec(void* rec) override;
};

// The property's soil-type number: group 2, number 0, plan 0.
class TDBBDiverseParametre : public TDBBEjdDataTable {
public:
    TDBBDiverseParametre() : TDBBEjdDataTable(M_DIVERSEPARAMETRE) {}
    bool FindDiverseParameter(int32_t& value, int32_t& index);
    // Updates the row when there is one, else inserts it; false when the database refused.
    bool WriteDiverseParameter(int32_t value);
};

// A year buffer whose year column holds the year; Find by the named columns.
class TDBBYearTable : public TDBBYear {
public:
    TDBBYearTable(ODBCTableNo table, const char* yearColumn, std::initializer_list<const char*> findKey = {});
    int32_t RecYear(const void* rec) override;

protected:
    // From startFrom(the middle of the years) up to the last year, then down from there - 1 to the
    // first: rec takes the first year that finds it. True, as Find, when none does.
    template <class Rec, class StartFrom>
    bool FindNearestYear(Rec* rec, int32_t Rec::*year, StartFrom startFrom, int32_t& index);
    // From startYear down to the larger of minYear and the first year (10000 when either is
    // missing); the first year that finds rec ends the search, with rec holding it.
    template <class Rec>
    bool FindYearBackward(Rec* rec, int32_t Rec::*year, int32_t& index, int32_t startYear, int32_t minYear);
};

template <class Rec, class StartFrom>
bool TDBBYearTable::FindNearestYear(Rec* rec, int32_t Rec::*year, StartFrom startFrom, int32_t& index) {
    index = 0;
    const int32_t first = FirstYear(), last = LastYear();
    if (IsMissingInt(first))
        return true;
    const int32_t from = startFrom((first + last) / 2);
    Rec copy = *rec;
    auto tryYear = [&](int32_t y) {
        copy.*year = y;
        if (Find(&copy, index))
            return false;
        *rec = copy;
        return true;
    };
    for (int32_t y = from; y <= last; ++y)
        if (tryYear(y))
            return false;
    for (int32_t y = from - 1; y >= first; --y)
        if (tryYear(y))
            return false;
    return true;
}

template <class Rec>
bool TDBBYearTable::FindYearBackward(Rec* rec, int32_t Rec::*year, int32_t& index, int32_t startYear,
                                     int32_t minYear) {
    const int32_t first = FirstYear();
    const int32_t lower = IsMissingInt(minYear) || IsMissingInt(first) ? 10000 : std::max(minYear, first);
    index = 0;
    if (IsMissingInt(startYear) || startYear < lower)
        return true;
    for (int32_t y = startYear; y >= lower; --y) {
        rec->*year = y;
        if (!Find(rec, index))
            return false;
    }
    return true;
}

// A year buffer over a start-date column: year Y holds the rows starting 1 August Y-1 to 31 July Y.
class TDBBStartDateYear : public TDBBYear {
public:
    TDBBStartDateYear(ODBCTableNo table, const char* dateColumn);
    int32_t RecYear(const void* rec) override;
    std::string YearWhere(int32_t year) override { return HarvestYearWhere(year); }
};

#define KV_YEAR_CLASS(Class, Base, ...)                                                                      \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        Class() : Base(__VA_ARGS__) {}                                                                       \
    };
KV_YEAR_CLASS(TDBBFroAvlsData, TDBBYearTable, M_FROAVLSDATA, "FRO_HOSTAAR")
KV_YEAR_CLASS(TDBBMark_N_Min, TDBBYearTable, M_MARK_N_MIN, "MNM_HOSTAAR", {"MNM_MARKAFGR_ID", "MNM_HOSTAAR"})
KV_YEAR_CLASS(TDBBMarkProblemer, TDBBYearTable, M_MARKPROBLEMER, "MPR_HOSTAAR")
KV_YEAR_CLASS(TDBBAfgrRegistrering, TDBBYearTable, M_AFGRREGISTRERING, "ARG_HOSTAAR")
KV_YEAR_CLASS(TDBBN_Deling, TDBBYearTable, M_N_DELING, "NDL_HOSTAAR")
KV_YEAR_CLASS(TDBBHusdyrHold, TDBBYearTable, M_HUSDYRHOLD, "HDH_AAR", {"HDH_ID", "HDH_AAR"})
KV_YEAR_CLASS(TDBBAarsJustering, TDBBYearTable, M_AARSJUSTERING, "AAJ_AAR", {"AAJ_LAGER_ID", "AAJ_AAR"})
KV_YEAR_CLASS(TDBBHandGdn_paa_ejendom, TDBBYearTable, M_HANDGDN_PAA_EJENDOM, "HPE_AAR")
KV_YEAR_CLASS(TDBBNodvFoderAreal, TDBBYearTable, M_NODVFODERAREAL, "NFA_HOSTAAR")
KV_YEAR_CLASS(TDBBGraesningsPeriode, TDBBStartDateYear, M_GRAESNINGSPERIODE, "GPO_STARTDATO")
KV_YEAR_CLASS(TDBBProduktionsprofil, TDBBStartDateYear, M_PRODUKTIONSPROFIL, "PPR_STARTDATO")
#undef KV_YEAR_CLASS

// The soil layers of a field, layer n in bit n-1 of a layer set.
class TDBBBonitet : public TDBBYearTable {
public:
    TDBBBonitet() : TDBBYearTable(M_BONITET, "BON_HOSTAAR") {}
    // The nearest record below index of Rec's year with Rec's BON_MARK_ID and a layer in layers;
    // found, its layer leaves layers.
    bool FindPrevLayer(void* rec, int32_t& index, uint32_t& layers);
    bool FindLastLayer(void* rec, int32_t& index, uint32_t& layers);
    // From the smaller of maxYear and the last year down to the larger of minYear and the first
    // year (10000 when either is missing); the first year with a record ends the search.
    bool FindBackward(void* rec, int32_t& index, int32_t maxYear, int32_t minYear, uint32_t layers);
};

class TDBBMarkAar : public TDBBYearTable {
public:
    TDBBMarkAar() : TDBBYearTable(M_MARKAAR, "MAA_HOSTAAR", {"MAA_MARK_ID", "MAA_HOSTAAR"}) {}
    // From startYear down to the larger of minYear and the first year (10000 when either is missing).
    bool FindBackward(void* rec, int32_t& index, int32_t startYear, int32_t minYear);
};

// The first record of the harvest year; a year without one fills the defaults "A", MissingFloat,
// "E", "N" and answers true.
class TDBBOrdning : public TDBBYearTable {
public:
    TDBBOrdning() : TDBBYearTable(M_ORDNING, "ORD_HOSTAAR") {}
    bool Find(void* rec, int32_t& index) override;
};

} // namespace kv
