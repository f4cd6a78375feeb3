// Manure-event look-ups and the year move.
#include "datalayer/propertybuffers/manure_event_buffer.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "platform/number_text.h"

namespace kv {

namespace {

using TRec = fr::TRec_M_HUSDYRGDNHAEND;

// Finds manure events across years, lists their start dates for one year, and inserts, deletes and
// updates them. Positions are 1-based within one year's sub-buffer, so an index means something
// only together with its year. The lists carry that position beside the date written as a number,
// 5 March 2024 giving 20240305. An insert and a move to another year both blank the manure-type
// amounts before the base class gets the record.
std::string DateNumber(const TDateRec& d) {
    return IntToStr(int64_t{d.year} * 10000 + d.month * 100 + d.day);
}

// The amounts are reached as one array from the first field, so all twenty must stay adjacent
// doubles in the record.
double* WmtAmounts(TRec& r) {
    return &r.GHN_WMT_GDNTYPER_01;
}

} // namespace

bool TDBBHusdyrGdnHaend::FindAnyYear(void* rec, int32_t& index) {
    auto* r = static_cast<TRec*>(rec);
    const auto startFrom = [r](int32_t middle) {
        return IsMissingDate(r->GHN_STARTDATO) ? middle : DatoToHostAar(r->GHN_STARTDATO);
    };
    return FindNearestYear(r, &TRec::GHN_AAR, startFrom, index);
}

void TDBBHusdyrGdnHaend::ListRefDates(int32_t refId, int32_t year, TKvStringList& list) {
    TDBFSBuf& sub = YearBuffer(year);
    for (int32_t i = 1; i <= sub.RecCount(); ++i) {
        const auto* r = static_cast<const TRec*>(sub.GetRecPtr(i));
        if ((r->GHN_HAENDTYPE == 0 || r->GHN_HAENDTYPE == 7) && r->GHN_REF_ID == refId)
            list.AddInt(DateNumber(r->GHN_STARTDATO), i);
    }
}

void TDBBHusdyrGdnHaend::ListStoreDates(int32_t storeId, int32_t year, uint8_t types, TKvStringList& list) {
    const bool sorted = list.Sorted();
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    TDBFSBuf& sub = YearBuffer(year);
    for (int32_t i = 1; i <= sub.RecCount(); ++i) {
        const auto* r = static_cast<const TRec*>(sub.GetRecPtr(i));
        const int32_t t = r->GHN_HAENDTYPE;
        // The range test comes before the shift, keeping the shift count within 0 to 7. A types
        // value of 129 (bits 0 and 7) picks types 0 and 7.
        if (t >= 0 && t <= 7 && (types & (1u << t)) != 0 && (IsMissingInt(storeId) || r->GHN_GDNLAGER_ID == storeId))
            list.AddInt(DateNumber(r->GHN_STARTDATO), i);
    }
    list.SetSorted(sorted);
}

void TDBBHusdyrGdnHaend::ClearWmtAmounts(void* rec) {
    double* amounts = WmtAmounts(*static_cast<TRec*>(rec));
    for (int k = 0; k < 20; ++k)
        amounts[k] = MissingFloat;
}

bool TDBBHusdyrGdnHaend::InsertEvent(void* rec, int32_t year) {
    ClearWmtAmounts(rec);
    return InsertForYear(rec, year);
}

bool TDBBHusdyrGdnHaend::DeleteEvent(int32_t index, int32_t year) {
    return DeleteForYear(index, year);
}

bool TDBBHusdyrGdnHaend::UpdateEvent(void* rec, int32_t index, int32_t year) {
    auto* r = static_cast<TRec*>(rec);
    TRec stored;
    // index and year name the old place, while the record's GHN_AAR names the wanted year;
    // comparing it with the stored row tells an update from a move.
    Get(index, year, &stored);
    if (stored.GHN_AAR == r->GHN_AAR)
        return UpdateForYear(rec, index, year);
    // In a move the stored id and property win over whatever the caller put in the record.
    r->GHN_ID = stored.GHN_ID;
    std::memcpy(r->GHN_EJENDOM_ID, stored.GHN_EJENDOM_ID, sizeof r->GHN_EJENDOM_ID);
    ClearWmtAmounts(rec);
    return MoveForYear(rec, index, year, r->GHN_AAR);
}

} // namespace kv
