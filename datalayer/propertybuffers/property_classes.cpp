// The property-table buffers' own look-ups.
#include "datalayer/propertybuffers/property_classes.h"

#include <cmath>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

int TDBBHandGdn_Regnskab::CompareRecs(const void* recA, const void* recB) {
    const auto* a = static_cast<const fr::TRec_M_HANDGDN_REGNSKAB*>(recA);
    const auto* b = static_cast<const fr::TRec_M_HANDGDN_REGNSKAB*>(recB);
    const int c = std::strncmp(a->HGR_HANDGDNREF, b->HGR_HANDGDNREF, sizeof a->HGR_HANDGDNREF);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a->HGR_AAR < b->HGR_AAR ? -1 : (a->HGR_AAR > b->HGR_AAR ? 1 : 0);
}

bool TDBBEjendomInfo::FindValidFrom(void* rec, int32_t& index) {
    using TRec = fr::TRec_M_EJENDOMINFO;
    const int32_t wanted = static_cast<const TRec*>(rec)->EIF_GYLDIGFRA;
    index = 0;
    int32_t best = 0;
    int32_t bestFrom = 0;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t from = static_cast<const TRec*>(GetRecPtr(i))->EIF_GYLDIGFRA;
        if (from == wanted) {
            GetRec(rec, i);
            index = i;
            return false;
        }
        if (!IsMissingInt(from) && from < wanted && (best == 0 || from > bestFrom)) {
            best = i;
            bestFrom = from;
        }
    }
    if (best == 0)
        return true;
    GetRec(rec, best);
    index = best;
    return false;
}

bool TDBBDiverseParametre::FindDiverseParameter(int32_t& value, int32_t& index) {
    using TRec = fr::TRec_M_DIVERSEPARAMETRE;
    index = 0;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const TRec*>(GetRecPtr(i));
        if (r->DVP_PARAMETERGRUPPE == 2 && r->DVP_PARAMETERNR == 0 && r->DVP_PLANNR == 0) {
            value = static_cast<int32_t>(std::nearbyint(r->DVP_VAERDI));
            index = i;
            return false;
        }
    }
    return true;
}

bool TDBBDiverseParametre::WriteDiverseParameter(int32_t value) {
    fr::TRec_M_DIVERSEPARAMETRE r{};
    r.DVP_PARAMETERGRUPPE = 2;
    r.DVP_PARAMETERNR = 0;
    r.DVP_PLANNR = 0;
    r.DVP_VAERDI = value;
    r.DVP_OPTID = GetNowTimestamp();
    PutFieldText(r.DVP_REDIGERETAF, NormEnv().UserInitials);
    PutFieldText(r.DVP_EJENDOM_ID, GetKilde('E'));
    if (NormEnv().SetOptIdStamp)
        NormEnv().SetOptIdStamp(M_DIVERSEPARAMETRE, &r);
    int32_t old, index;
    if (FindDiverseParameter(old, index))
        return Insert(&r);
    return Update(&r, index);
}

TDBBYearTable::TDBBYearTable(ODBCTableNo table, const char* yearColumn, std::initializer_list<const char*> findKey)
    : TDBBYear(table, yearColumn) {
    if (findKey.size() != 0)
        SetFindKey(findKey);
}

int32_t TDBBYearTable::RecYear(const void* rec) {
    int32_t year;
    std::memcpy(&year, static_cast<const uint8_t*>(rec) + YearOffset(), sizeof year);
    return year;
}

TDBBStartDateYear::TDBBStartDateYear(ODBCTableNo table, const char* dateColumn) : TDBBYear(table, dateColumn) {}

int32_t TDBBStartDateYear::RecYear(const void* rec) {
    const TDateRec d = GetDatoFelt(rec, YearOffset());
    return IsMissingDate(d) ? MissingInt : DatoToHostAar(d);
}

bool TDBBOrdning::Find(void* rec, int32_t& index) {
    auto* r = static_cast<fr::TRec_M_ORDNING*>(rec);
    index = 0;
    TODBCLayer& layer = Layer();
    const bool show = layer.ShowODBCErrors, raise = layer.RaiseODBCErrors;
    layer.ShowODBCErrors = false;
    layer.RaiseODBCErrors = false;
    TDBFSBuf* sub = nullptr;
    try {
        sub = &YearBuffer(r->ORD_HOSTAAR);
    } catch (...) {
        layer.ShowODBCErrors = show;
        layer.RaiseODBCErrors = raise;
        throw;
    }
    layer.ShowODBCErrors = true;
    layer.RaiseODBCErrors = true;
    if (sub->RecCount() > 0) {
        sub->GetRec(rec, 1);
        index = 1;
        return false;
    }
    PutFieldText(r->ORD_UDTAGORDNING, "A");
    r->ORD_AREAL = MissingFloat;
    PutFieldText(r->ORD_BRAKTYPE, "E");
    PutFieldText(r->ORD_OVERFORT, "N");
    return true;
}

} // namespace kv
