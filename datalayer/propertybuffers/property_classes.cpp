// The property-table buffers' own look-ups.
#include "datalayer/propertybuffers/property_classes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_messages.h"
#include "platform/delphi_format.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

// Looks up records in property-data and year buffers, mostly by scanning 1-based positions. The
// record passed in carries the key and, on a hit, receives the answer; the bool look-ups return
// false when found and true when not. Backward searches start just below a given position, so a
// caller can feed the found index back in to continue. TDBBIdTable instead remembers its last key
// and position, and works through the byte offset of its id column, resolved once at construction.
// The year classes tell which year a record belongs to, from a year column or a start date.
TDBBIdTable::TDBBIdTable(ODBCTableNo table, const char* idColumn)
    : TDBBEjdDataTable(table, {idColumn}), idOffset_(static_cast<int32_t>(ColumnOf(Layout(), idColumn).Offset)) {}

void TDBBIdTable::GetById(int32_t id, void* rec) {
    // The remembered position counts only while the record there still has this id, since rows may
    // have shifted and a failed Find may have changed LastIndex but not LastKey.
    if (id == LastKey && LastIndex >= 1 && LastIndex <= RecCount() && GetIntFelt(GetRecPtr(LastIndex), idOffset_) == id) {
        GetRec(rec, LastIndex);
        return;
    }
    // Find takes its key from the record, so the id is written there first; it stays there even
    // when the exception is thrown.
    std::memcpy(static_cast<uint8_t*>(rec) + idOffset_, &id, sizeof id);
    if (Find(rec, LastIndex))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s indeholder ingen nøgle med værdien %1:d"), {GetTableName(), id}));
    LastKey = id;
}

bool TDBBDelmark::FindPrev(void* rec, int32_t& index, bool anyNo) {
    const auto* key = static_cast<const fr::TRec_M_DELMARK*>(rec);
    // The position is clamped to one past the end: with 5 records, index 9 starts at 5, index 3 at
    // 2, and index 1 or 0 looks at nothing.
    for (int32_t i = std::min(index, RecCount() + 1) - 1; i >= 1; --i) {
        const auto* r = static_cast<const fr::TRec_M_DELMARK*>(GetRecPtr(i));
        if (r->DMK_MARK_ID == key->DMK_MARK_ID && (anyNo || r->DMK_DELMARKNR == key->DMK_DELMARKNR)) {
            // key points into rec, so this overwrites the key too. The field stays the same for a
            // following call, but with anyNo the sub-field number becomes that of the found
            // record.
            GetRec(rec, i);
            index = i;
            return false;
        }
    }
    index = 0;
    return true;
}

bool TDBBDelmark::FindLast(void* rec, int32_t& index, bool anyNo) {
    index = RecCount() + 1;
    return FindPrev(rec, index, anyNo);
}

void TDBBWMT_EjendomInfo::YearRange(int32_t& firstYear, int32_t& lastYear) {
    firstYear = 9999;
    lastYear = -1;
    for (int32_t i = 1; i <= RecCount(); ++i) {
        const int32_t y = static_cast<const fr::TRec_M_WMT_EJENDOMINFO*>(GetRecPtr(i))->DMEIF_HOSTAAR;
        firstYear = std::min(firstYear, y);
        lastYear = std::max(lastYear, y);
    }
}

void TDBBEjendomInfo::InitRec(void* rec) {
    // The base class fills the whole record, so it must run before the defaults below or it would
    // undo them.
    TDBBEjdDataTable::InitRec(rec);
    auto* r = static_cast<fr::TRec_M_EJENDOMINFO*>(rec);
    r->EIF_KOMMUNENR = -1;
    r->EIF_JORDEJET = r->EIF_JORDFORPAGTET = r->EIF_JORDBORTFORPAGTET = 0.0;
    for (char* field : {r->EIF_SPECIALAFGR, r->EIF_VANDING, r->EIF_FRITAGETPLANTEDAEKKE, r->EIF_FRITAGETEFTERAFGR,
                        r->EIF_KVAEGBRUG2})
        PutFieldText(field, 2, "N");
}

bool TDBBBonitet::FindPrevLayer(void* rec, int32_t& index, uint32_t& layers) {
    auto* key = static_cast<fr::TRec_M_BONITET*>(rec);
    TDBFSBuf& sub = YearBuffer(key->BON_HOSTAAR);
    const int32_t before = std::min(index, sub.RecCount() + 1);
    const auto field = sub.RecordsWithInt(offsetof(fr::TRec_M_BONITET, BON_MARK_ID), key->BON_MARK_ID);
    // The field's records below before, from the last: the backward scan's order.
    for (auto at = std::lower_bound(field.begin(), field.end(), before); at != field.begin();) {
        const int32_t i = *--at;
        const auto* r = static_cast<const fr::TRec_M_BONITET*>(sub.GetRecPtr(i));
        const int32_t layer = r->BON_JORDLAG;
        // The range test keeps the shift below 32. Layer 3 is tested with mask 4.
        if (layer >= 1 && layer <= 32 && (layers & (1u << (layer - 1))) != 0) {
            *key = *r;
            // Clearing the bit lets a caller repeat the call with the same index and layers and
            // get one record per layer, the last one of each.
            layers &= ~(1u << (layer - 1));
            index = i;
            return false;
        }
    }
    return true;
}

bool TDBBBonitet::FindLastLayer(void* rec, int32_t& index, uint32_t& layers) {
    index = YearBuffer(static_cast<fr::TRec_M_BONITET*>(rec)->BON_HOSTAAR).RecCount() + 1;
    return FindPrevLayer(rec, index, layers);
}

bool TDBBBonitet::FindBackward(void* rec, int32_t& index, int32_t maxYear, int32_t minYear, uint32_t layers) {
    const int32_t last = LastYear(), first = FirstYear();
    // With years 2018 to 2022 in the table, maxYear 2024 and minYear 2015, the search runs from
    // 2022 down to 2018.
    const int32_t upper = IsMissingInt(maxYear) ? last : MinInt(maxYear, last);
    const int32_t lower = MaxIntOr10000(minYear, first);
    index = 0;
    if (IsMissingInt(upper) || IsMissingInt(first) || upper < lower)
        return true;
    uint32_t shared = layers;
    auto* key = static_cast<fr::TRec_M_BONITET*>(rec);
    for (int32_t y = upper; y >= lower; --y) {
        // The year is part of the key in rec, so after a full miss rec is left with the lowest
        // year tried.
        key->BON_HOSTAAR = y;
        if (!FindLastLayer(rec, index, shared))
            return false;
    }
    return true;
}

bool TDBBMarkAar::FindBackward(void* rec, int32_t& index, int32_t startYear, int32_t minYear) {
    return FindYearBackward(static_cast<fr::TRec_M_MARKAAR*>(rec), &fr::TRec_M_MARKAAR::MAA_HOSTAAR, index,
                            startYear, minYear);
}

int TDBBHandGdn_Regnskab::CompareRecs(const void* recA, const void* recB) {
    const auto* a = static_cast<const fr::TRec_M_HANDGDN_REGNSKAB*>(recA);
    const auto* b = static_cast<const fr::TRec_M_HANDGDN_REGNSKAB*>(recB);
    // The length limit matters because a text may fill its field without a terminator.
    const int c = std::strncmp(a->HGR_HANDGDNREF, b->HGR_HANDGDNREF, sizeof a->HGR_HANDGDNREF);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a->HGR_AAR < b->HGR_AAR ? -1 : (a->HGR_AAR > b->HGR_AAR ? 1 : 0);
}

bool TDBBEjendomInfo::FindValidFrom(void* rec, int32_t& index) {
    using TRec = fr::TRec_M_EJENDOMINFO;
    // Taken out first, because a hit overwrites rec.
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
        // The latest earlier date is kept while the scan goes on, as an exact match may still
        // follow. For wanted 10 and dates 5, 12 and 9, the record with 9 wins; among equal dates
        // the first one stays.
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
            // Rounds to the nearest whole number, so a stored 2.9999 reads as 3 where a plain cast
            // would give 2.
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
    // The hook is optional and runs last, so it sees the record with all its fields set.
    if (NormEnv().SetOptIdStamp)
        NormEnv().SetOptIdStamp(M_DIVERSEPARAMETRE, &r);
    int32_t old, index;
    // True means no row was found, so index is usable only for the update below.
    if (FindDiverseParameter(old, index))
        return Insert(&r);
    return Update(&r, index);
}

TDBBYearTable::TDBBYearTable(ODBCTableNo table, const char* yearColumn, std::initializer_list<const char*> findKey)
    : TDBBYear(table, yearColumn) {
    // Without named columns the find key set up by TDBBYear stays in force.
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
    // The constructor passes the date column as the year column, so YearOffset() points at a date
    // here. By the August-to-July rule 31 July 2024 belongs to 2024 and 1 August 2024 to 2025.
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
    // A pointer, because the sub-buffer is obtained inside the try block and used after it.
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
    // Only these four fields are filled; the year asked for stays in the record and index stays 0.
    PutFieldText(r->ORD_UDTAGORDNING, "A");
    r->ORD_AREAL = MissingFloat;
    PutFieldText(r->ORD_BRAKTYPE, "E");
    PutFieldText(r->ORD_OVERFORT, "N");
    return true;
}

} // namespace kv
