// Filling and re-adjusting the withdrawals of a manure store.
#include "transfer/pdabridge/store_withdrawal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "platform/delphi_format.h"
#include "transfer/keyfigures/lager_indhold.h"
#include "transfer/keyfigures/transfer_figures.h"

namespace kv {

namespace {

constexpr const char* Caller = "UdfyldLagerUdtag";
constexpr int32_t Withdrawal = 3;
constexpr int32_t OtherWithdrawal = 4;
constexpr int32_t NoLegalRequirement = -2;

int32_t DayKey(const TDateRec& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

int32_t PercentOf(double share) {
    return IsMissingFloat(share) ? MissingInt : UndefRound(UndefMul(100.0, share));
}

} // namespace

void UdfyldLagerUdtag(TTransferKeyFigures& figures, fr::TRec_M_HUSDYRGDNHAEND& e) {
    const TOrgGdnTotals content = figures.ntLagerIndhold().Value(e.GHN_GDNLAGER_ID, e.GHN_STARTDATO);
    // A withdrawal lowers the store: the whole content is taken out, not added.
    if (IsMissingFloat(e.GHN_MAENGDE))
        e.GHN_MAENGDE = UndefMul(-1.0, content.Maengde);
    SetOptIdStamp(M_HUSDYRGDNHAEND, &e);
    e.GHN_SLUTDATO = e.GHN_STARTDATO;
    e.GHN_AAR = DatoToHostAar(e.GHN_STARTDATO);
    double TOrgGdnTotals::*const nutrients[] = {&TOrgGdnTotals::N,  &TOrgGdnTotals::NH4_N, &TOrgGdnTotals::OrgN1,
                                               &TOrgGdnTotals::Immob, &TOrgGdnTotals::P,    &TOrgGdnTotals::K,
                                               &TOrgGdnTotals::Mg,    &TOrgGdnTotals::S,    &TOrgGdnTotals::DE};
    double* const targets[] = {&e.GHN_N, &e.GHN_NH4_N, &e.GHN_ORGN1, &e.GHN_IMMOB,       &e.GHN_P,
                               &e.GHN_K, &e.GHN_MG,    &e.GHN_S,     &e.GHN_DYREENHEDER};
    const bool empty = IsMissingFloat(content.Maengde) || std::fabs(content.Maengde) <= 0.0001;
    const double share = empty ? 0 : UndefDiv(e.GHN_MAENGDE, content.Maengde);
    for (size_t i = 0; i < std::size(targets); ++i)
        *targets[i] = empty ? 0 : UndefMul(share, content.*nutrients[i]);
    e.GHN_GDNTYPE = 0;
    e.GHN_LOVKRAVNR = NoLegalRequirement;
    e.GHN_LOVEFTVIRKKRAVNR = NoLegalRequirement;
    e.GHN_UDNKRAV = PercentOf(content.UdnKrav);
    e.GHN_EFTVIRKKRAV = PercentOf(content.EftVirkKrav);
    e.GHN_MINFAKTOR = content.MinFaktor;
}

void JusterLagerUdtag(TTransferKeyFigures& figures, int32_t storeId, const TDateRec& from) {
    auto& events = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "JusterLagerUdtag");
    const int32_t year = DatoToHostAar(from);
    struct TDue {
        int32_t Key;
        int32_t Id;
    };
    std::vector<TDue> due;
    for (int32_t i = 1; i <= events.RecCountForYear(year); ++i) {
        const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events.RecForYear(i, year));
        if (e.GHN_GDNLAGER_ID == storeId &&
            (e.GHN_HAENDTYPE == Withdrawal || e.GHN_HAENDTYPE == OtherWithdrawal) &&
            DayKey(e.GHN_STARTDATO) >= DayKey(from))
            due.push_back({DayKey(e.GHN_STARTDATO), e.GHN_ID});
    }
    std::stable_sort(due.begin(), due.end(), [](const TDue& a, const TDue& b) { return a.Key < b.Key; });
    for (const TDue& d : due) {
        const int32_t pos = YearPositionOfId(events, d.Id, year);
        fr::TRec_M_HUSDYRGDNHAEND e;
        events.Get(pos, year, &e);
        UdfyldLagerUdtag(figures, e);
        if (!events.UpdateEvent(&e, pos, year))
            throw EKvFatalErr(
                Format("¤0 Databasefejl. Kunne ikke rette husdyrgødningshændelse med ID: %0:d", {d.Id}));
    }
}

namespace {

bool FindStore(int32_t storeId, fr::TRec_M_GDNLAGER& store) {
    try {
        RequiredBufferOf<TDBBGdnLager>(M_GDNLAGER, Caller).GetById(storeId, &store);
    } catch (const EKvMissingData&) {
        return false;
    }
    return true;
}

} // namespace

bool StoreActiveInYear(int32_t storeId, int32_t year) {
    fr::TRec_M_GDNLAGER store;
    return FindStore(storeId, store) && (IsMissingInt(store.GLG_OPRETTET) || store.GLG_OPRETTET <= year) &&
           (IsMissingInt(store.GLG_NEDLAGT) || store.GLG_NEDLAGT >= year);
}

bool StoreExistsOn(int32_t storeId, const TDateRec& date) {
    fr::TRec_M_GDNLAGER store;
    if (!FindStore(storeId, store))
        return false;
    const int32_t day = DayKey(date);
    if (!IsMissingInt(store.GLG_OPRETTET) && day < (store.GLG_OPRETTET - 1) * 10000 + 801)
        return false;
    return IsMissingInt(store.GLG_NEDLAGT) || day <= store.GLG_NEDLAGT * 10000 + 731;
}

void FillStoreConsumptionEvent(TTransferKeyFigures& figures, const fr::TRec_M_BEHANDLING& treatment,
                               const fr::TRec_M_MARKFORBRUG& consumption, fr::TRec_M_HUSDYRGDNHAEND& e) {
    e.GHN_GDNLAGER_ID = consumption.MFB_FORBRUGSSPEC;
    e.GHN_HAENDTYPE = Withdrawal;
    e.GHN_REF_ID = consumption.MFB_ID;
    e.GHN_MAENGDE = UndefMul(UndefMul(-1.0, treatment.BHD_AREAL), consumption.MFB_MAENGDE);
    e.GHN_STARTDATO = treatment.BHD_DATO;
    UdfyldLagerUdtag(figures, e);
}

} // namespace kv
