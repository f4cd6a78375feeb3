// The variable-norm look-ups.
#include "datalayer/normbuffers/norm_classes_var.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "platform/delphi_format.h"

namespace kv {

// Looks up norm records by integer key and validity date, in one general table class and in a few
// tables with search rules of their own. The constructor turns column names into offsets, -1
// standing for a column not given, and the general Find goes by these to choose the inherited
// search, a plain column match or a match with a period test. Records are numbered from 1. Find
// and FindByKeyAt answer true when nothing was found, GetByNormNo, GetForYear and GetValid throw
// instead, and FindValue reports through its found argument.
TDBBVarNormTable::TDBBVarNormTable(ODBCTableNo table, const char* keyColumn,
                                   std::initializer_list<const char*> findKey, const char* validAtColumn)
    : TDBBVarNorm(table) {
    KeyOffset = keyColumn == nullptr ? -1 : static_cast<int32_t>(ColumnOf(Layout(), keyColumn).Offset);
    if (findKey.size() != 0)
        key_ = std::make_unique<TColumnKey>(Layout(), findKey);
    if (validAtColumn != nullptr) {
        validAt_ = static_cast<int32_t>(ColumnOf(Layout(), validAtColumn).Offset);
        from_ = Col("NORMTID");
        to_ = Col("SLUTTID");
    }
}

bool TDBBVarNormTable::Find(void* rec, int32_t& index) {
    if (key_ == nullptr)
        return TDBBVarNorm::Find(rec, index);
    // from_ and to_ are set only together with validAt_, so this test also guards the period reads
    // below.
    if (validAt_ < 0)
        return FindMatching(*key_, rec, index);
    index = 0;
    const TDateRec at = GetDatoFelt(rec, validAt_);
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const void* p = GetRecPtr(i);
        // The first match in index order wins: if records 3 and 6 both cover the date, 3 is taken.
        // On a miss rec keeps its search key and index stays 0.
        if (key_->Matches(p, rec) && DateInPeriod(at, GetDatoFelt(p, from_), GetDatoFelt(p, to_))) {
            GetRec(rec, i);
            index = i;
            return false;
        }
    }
    return true;
}

void TDBBVarNormTable::GetByNormNo(int32_t normNo, const TDateRec& date, void* rec) {
    int32_t index;
    if (FindVar(index, normNo, date))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s har intet normnr '%1:d'"), {GetTableName(), normNo}));
    Get(index, rec);
}

bool TDBBVarNormTable::FindByKeyAt(void* rec, int32_t& index, int32_t key, const TDateRec& date) {
    const bool result = FindVar(index, key, date);
    // The copy depends on index, while the caller gets FindVar's own answer.
    if (index != 0)
        FindRec(rec, index);
    return result;
}

bool TDBBSortsGrupper::IncludeInList(const void* recPtr) {
    return IsJaArr(static_cast<const fr::TRec_M_SORTSGRUPPER*>(recPtr)->SOG_UDVALG);
}

bool TDBBPLDBekendtgorelse::Find(void* rec, int32_t& index) {
    using TRec = fr::TRec_M_PLDBEKENDTGORELSE;
    auto* key = static_cast<TRec*>(rec);
    index = 0;
    int32_t fallback = 0;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const TRec*>(GetRecPtr(i));
        if (r->BKG_NORMNR != key->BKG_NORMNR || !DateInPeriod(key->BKG_NORMTID, r->BKG_NORMTID, r->BKG_SLUTTID))
            continue;
        // A factor of 0 in the table record fits any value. A record with factors 0 and 5 fits a
        // key with 3 and 5, but not one with 3 and 4.
        if ((r->BKG_KVOTE_FAKTOR1 != 0 && r->BKG_KVOTE_FAKTOR1 != key->BKG_KVOTE_FAKTOR1) ||
            (r->BKG_KVOTE_FAKTOR2 != 0 && r->BKG_KVOTE_FAKTOR2 != key->BKG_KVOTE_FAKTOR2))
            continue;
        if (r->BKG_JBGRUPPE == key->BKG_JBGRUPPE) {
            GetRec(rec, i);
            index = i;
            return false;
        }
        // Soil group 0 is only remembered, as an exact group may still follow. If records 2 and 5
        // have group 0 and record 7 the exact group, 7 is returned; without 7 it is 5, the last
        // one.
        if (r->BKG_JBGRUPPE == 0) {
            fallback = i;
            index = i;
        }
    }
    if (fallback == 0)
        return true;
    GetRec(rec, fallback);
    return false;
}

void TDBBPrognose_N_Min::FindValue(int32_t gridElement, int32_t jbGruppe, const TDateRec& date, bool& found,
                                   void* rec) {
    using TRec = fr::TRec_M_PROGNOSE_N_MIN;
    // A miss leaves rec and LastFound as they were, so the caller must test found before using
    // rec.
    found = false;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* r = static_cast<const TRec*>(GetRecPtr(i));
        if (r->PNM_GRIDELEMENT == gridElement && r->PNM_JB_GRUPPE == jbGruppe &&
            DateInPeriod(date, r->PNM_NORMTID, r->PNM_SLUTTID)) {
            LastFound = i;
            found = true;
            Get(i, rec);
            return;
        }
    }
}

void TDBBHusdyrType::GetForYear(int32_t typeNo, int32_t fertYear, void* rec) {
    using TRec = fr::TRec_M_HUSDYRTYPE;
    // A repeat of the last number and year skips the search. The range test must come before
    // GetRecPtr, and the record must still carry typeNo, since the buffer's contents may have
    // changed in between. A failed search leaves LastIndex at 0, which fails the range test even
    // though LastKey and LastYear still hold the previous success.
    if (typeNo == LastKey && fertYear == LastYear && LastIndex >= 1 && LastIndex <= RecCount() &&
        static_cast<const TRec*>(GetRecPtr(LastIndex))->HDT_NORMNR == typeNo) {
        GetRec(rec, LastIndex);
        return;
    }
    auto* r = static_cast<TRec*>(rec);
    // rec doubles as the search key: Find reads these two columns and then overwrites rec with the
    // record. For fertYear 2024 the date is 1 August 2023.
    r->HDT_NORMNR = typeNo;
    r->HDT_NORMTID = NormDateToDate(801, fertYear - 1);
    if (Find(rec, LastIndex))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s indeholder ingen nøgle med værdien %1:d i gødningsåret %2:d"),
                                    {GetTableName(), typeNo, fertYear}));
    LastKey = typeNo;
    LastYear = fertYear;
}

void TDBBRegler::GetValid(const TDateRec& date, void* rec) {
    int32_t index;
    // This table is built without a key column, so the 0 is a mere placeholder and the date alone
    // decides.
    if (FindVar(index, 0, date))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 %0:s har ingen record "), {GetTableName()}));
    Get(index, rec);
}

} // namespace kv
