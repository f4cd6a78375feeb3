// Filling and re-adjusting the withdrawals of a manure store.
#include "transfer/pdabridge/store_withdrawal.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/transferfigures/lager_indhold.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "platform/delphi_format.h"
#include "transfer/pdabridge/timing_probe.h"
#include "transfer/pdabridge/unique_ids.h"

namespace kv {

namespace {

// Works out the nutrients that leave a manure store with its withdrawals, and the stock that opens
// its next harvest year. UdfyldLagerUdtag scales the store's content on the day by the amount
// withdrawn; FillStoreConsumptionEvent builds such an event from a field consumption, and
// JusterLagerUdtag refills the store's later ones in the event buffer. Given ids, it then has
// BeregnPrimoLager replay the year on copies of the events and writes the resulting opening stock.
// Withdrawals carry negative amounts, so adding up events gives what is left, and they must be
// taken in date order.
constexpr const char* Caller = "UdfyldLagerUdtag";
constexpr int32_t Withdrawal = 3;
constexpr int32_t OtherWithdrawal = 4;
constexpr int32_t OpeningStock = 5;
constexpr int32_t Analysis = 6;
constexpr int32_t NoLegalRequirement = -2;

// Packs a date into one number that sorts by date: 1 August 2003 becomes 20030801. The keys serve
// for comparing only; their differences are not days.
int32_t DayKey(const TDateRec& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

// A share of 0.7 becomes 70; a missing share stays missing.
int32_t PercentOf(double share) {
    return IsMissingFloat(share) ? MissingInt : UndefRound(UndefMul(100.0, share));
}

} // namespace

// The caller must have set the store and the start date, as the content is looked up by them. The
// amount has to be settled before the share is taken from it. The event's id, type, reference and
// GHN_EXTRADATA are left as they came.
void UdfyldLagerUdtag(TTransferKeyFigures& figures, fr::TRec_M_HUSDYRGDNHAEND& e) {
    const TTimingProbe probe(figures.Engine(), "GdnFunc", "UdfyldLagerUdtag");
    const TOrgGdnTotals content = figures.ntLagerIndhold().Value(e.GHN_GDNLAGER_ID, e.GHN_STARTDATO);
    // A withdrawal lowers the store: the whole content is taken out, not added.
    if (IsMissingFloat(e.GHN_MAENGDE))
        e.GHN_MAENGDE = UndefMul(-1.0, content.Maengde);
    SetOptIdStamp(M_HUSDYRGDNHAEND, &e);
    e.GHN_SLUTDATO = e.GHN_STARTDATO;
    e.GHN_AAR = DatoToHostAar(e.GHN_STARTDATO);
    // Paired by position with targets below: a nutrient added to one list must be added at the
    // same place in the other.
    double TOrgGdnTotals::*const nutrients[] = {&TOrgGdnTotals::N,  &TOrgGdnTotals::NH4_N, &TOrgGdnTotals::OrgN1,
                                               &TOrgGdnTotals::Immob, &TOrgGdnTotals::P,    &TOrgGdnTotals::K,
                                               &TOrgGdnTotals::Mg,    &TOrgGdnTotals::S,    &TOrgGdnTotals::DE};
    double* const targets[] = {&e.GHN_N, &e.GHN_NH4_N, &e.GHN_ORGN1, &e.GHN_IMMOB,       &e.GHN_P,
                               &e.GHN_K, &e.GHN_MG,    &e.GHN_S,     &e.GHN_DYREENHEDER};
    // Missing or nearly zero content would make the division meaningless, so such a store gives
    // nutrients of 0.
    const bool empty = IsMissingFloat(content.Maengde) || std::fabs(content.Maengde) <= 0.0001;
    // With a content of 200 and an amount of -50 the share is -0.25, so 800 N in the store gives
    // the event -200 N. An amount that was missing gives -1, the whole content.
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

namespace {

// Only EKvMissingData is taken to mean that there is no such store; other exceptions pass on to
// the caller.
bool FindStore(int32_t storeId, fr::TRec_M_GDNLAGER& store) {
    try {
        RequiredBufferOf<TDBBGdnLager>(M_GDNLAGER, Caller).GetById(storeId, &store);
    } catch (const EKvMissingData&) {
        return false;
    }
    return true;
}

// The requirement in per cent of a law number at date: -2 none, -1 the event's own, else the law
// table's (0 without a row).
template <class TBuffer, class TRec>
double LawPercent(int32_t lawNo, int32_t own, const TDateRec& date, ODBCTableNo table, int32_t TRec::*krav) {
    if (lawNo == NoLegalRequirement)
        return 0;
    // The event's own percentage may be missing; BeregnPrimoLager then counts it as 0 through Or0.
    if (lawNo == -1)
        return UndefIntToFloat(own);
    TRec rec;
    int32_t index = 0;
    // FindByKeyAt returns true when it finds no row, so rec is read only after false.
    if (RequiredBufferOf<TBuffer>(table, Caller).FindByKeyAt(&rec, index, lawNo, date))
        return 0;
    return UndefIntToFloat(rec.*krav);
}

double Or0(double x) {
    return IsMissingFloat(x) ? 0 : x;
}

bool IsSupply(int32_t type) {
    return type == 0 || type == 1 || type == 2 || type == 7;
}

// An event of the year before with its day numbers and, for a supply, its carried-over shares.
struct TYearEvent {
    fr::TRec_M_HUSDYRGDNHAEND Event;
    int32_t Start;
    int32_t End;
    // Percentages, not shares. The first two follow the law at the start of the opening stock's
    // harvest year, the Carried ones the law a year earlier; they stay 0 for events that are not
    // supplies.
    double UdnKrav = 0, EftVirkKrav = 0, CarriedUdnKrav = 0, CarriedEftVirkKrav = 0;
};

int32_t DayNumber(const TDateRec& d) {
    return static_cast<int32_t>(DateRecToDateTime(d));
}

TDateRec SameDay(int16_t year, uint16_t month, uint16_t day) {
    return TDateRec{year, month, day};
}

// What the events before E hold on the day before E's end: each event's days up to then times its
// daily amounts; N × mineral factor summed into MinFaktor (the requirement sums are not used).
TOrgGdnTotals HeldBefore(const std::vector<TYearEvent>& events, size_t e) {
    TOrgGdnTotals t;
    // Stops the day before, so an event that starts on E's end day does not count. If E ends on
    // day 151, a supply running from day 100 to 200 counts days 100 to 150, which is 51 times its
    // daily amounts.
    const int32_t until = events[e].End - 1;
    for (size_t i = 0; i < events.size(); ++i) {
        const TYearEvent& f = events[i];
        if (i == e || f.Start > until)
            continue;
        AddEvent(t, f.Event, std::min(until, f.End) - f.Start + 1);
    }
    return t;
}

// E takes its share of what the store held: amount / held amount of each nutrient.
void TakeShare(fr::TRec_M_HUSDYRGDNHAEND& e, const TOrgGdnTotals& held) {
    // Takes a missing or nearly zero stock as empty, which makes the ratio 0 and avoids dividing
    // by it.
    const bool empty = IsMissingFloat(held.Maengde) || std::fabs(held.Maengde) <= 0.001;
    const double ratio = empty ? 0 : UndefDiv(e.GHN_MAENGDE, held.Maengde);
    e.GHN_N = UndefMul(ratio, held.N);
    e.GHN_NH4_N = UndefMul(ratio, held.NH4_N);
    e.GHN_ORGN1 = UndefMul(ratio, held.OrgN1);
    e.GHN_IMMOB = UndefMul(ratio, held.Immob);
    e.GHN_P = UndefMul(ratio, held.P);
    e.GHN_K = UndefMul(ratio, held.K);
    e.GHN_MG = UndefMul(ratio, held.Mg);
    e.GHN_S = UndefMul(ratio, held.S);
    e.GHN_DYREENHEDER = UndefMul(ratio, held.DE);
    // held.MinFaktor is a sum of N × factor, so dividing by N gives the weighted mean: 100 N at
    // 0.5 and 300 N at 0.7 sum to 260, and 260 / 400 is 0.65.
    e.GHN_MINFAKTOR =
        IsMissingFloat(held.N) || std::fabs(held.N) <= 0.00001 ? 0 : UndefDiv(held.MinFaktor, held.N);
}

} // namespace

// Replays the year before on its own copies, so the events in the buffer keep their values and
// only opening is changed. It reads GHN_AAR, the store, the dates and the amount from opening,
// which must be set beforehand.
void BeregnPrimoLager(fr::TRec_M_HUSDYRGDNHAEND& opening) {
    auto& buffer = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, Caller);
    const int32_t year = opening.GHN_AAR;
    const int32_t before = year - 1;
    const int32_t store = opening.GHN_GDNLAGER_ID;
    // A harvest year starts on 1 August of the calendar year before. For an opening stock of 2005
    // lawNow is 1 August 2004 and lawBefore is 1 August 2003.
    const TDateRec lawNow = SameDay(static_cast<int16_t>(before), 8, 1);
    const TDateRec lawBefore = SameDay(static_cast<int16_t>(before - 1), 8, 1);
    std::vector<TYearEvent> events;
    for (int32_t i = 1; i <= buffer.RecCountForYear(before); ++i) {
        const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(buffer.RecForYear(i, before));
        // Analyses are no movements of manure; AnvendAnalyse brings them in once the stock is
        // summed.
        if (e.GHN_GDNLAGER_ID != store || e.GHN_HAENDTYPE == Analysis)
            continue;
        TYearEvent y{e, DayNumber(e.GHN_STARTDATO), DayNumber(e.GHN_SLUTDATO)};
        if (IsSupply(e.GHN_HAENDTYPE)) {
            y.UdnKrav = LawPercent<TDBBLovKrav, fr::TRec_M_LOVKRAV>(e.GHN_LOVKRAVNR, e.GHN_UDNKRAV, lawNow, M_LOVKRAV,
                                                                   &fr::TRec_M_LOVKRAV::LVK_KRAV);
            y.CarriedUdnKrav = LawPercent<TDBBLovKrav, fr::TRec_M_LOVKRAV>(
                e.GHN_LOVKRAVNR, e.GHN_UDNKRAV, lawBefore, M_LOVKRAV, &fr::TRec_M_LOVKRAV::LVK_KRAV);
            y.EftVirkKrav = LawPercent<TDBBLovEftervirkKrav, fr::TRec_M_LOVEFTERVIRKKRAV>(
                e.GHN_LOVEFTVIRKKRAVNR, e.GHN_EFTVIRKKRAV, lawNow, M_LOVEFTERVIRKKRAV,
                &fr::TRec_M_LOVEFTERVIRKKRAV::LEK_KRAV);
            y.CarriedEftVirkKrav = LawPercent<TDBBLovEftervirkKrav, fr::TRec_M_LOVEFTERVIRKKRAV>(
                e.GHN_LOVEFTVIRKKRAVNR, e.GHN_EFTVIRKKRAV, lawBefore, M_LOVEFTERVIRKKRAV,
                &fr::TRec_M_LOVEFTERVIRKKRAV::LEK_KRAV);
        }
        events.push_back(y);
    }
    // Withdrawals are worked out one after another below, so they must lie in date order; the
    // stable sort keeps buffer order for equal start days.
    std::stable_sort(events.begin(), events.end(),
                     [](const TYearEvent& a, const TYearEvent& b) { return a.Start < b.Start; });
    // The opening stock counts a day later, so that the whole year lies before it.
    events.push_back(TYearEvent{opening, DayNumber(opening.GHN_STARTDATO) + 1, DayNumber(opening.GHN_SLUTDATO) + 1});
    // The opening stock stays at the end, outside the sort, and the loops up to last leave it out.
    const size_t last = events.size() - 1;
    // Each withdrawal's nutrients are overwritten in events, and HeldBefore for the later ones
    // then subtracts the new values. Running this out of order would use the old ones.
    for (size_t i = 0; i < last; ++i) {
        fr::TRec_M_HUSDYRGDNHAEND& e = events[i].Event;
        if (e.GHN_HAENDTYPE == Withdrawal || e.GHN_HAENDTYPE == OtherWithdrawal)
            TakeShare(e, HeldBefore(events, i));
    }
    TOrgGdnTotals held = HeldBefore(events, last);
    // The analyses hold their contents per unit: the mineral-N sum scales with N.
    const double minN = held.MinFaktor;
    const double nBefore = held.N;
    // The sum is set aside during the analyses and scaled afterwards. If N goes from 400 to 500, a
    // sum of 260 becomes 325, and 325 / 500 is still the factor 0.65.
    held.MinFaktor = 0;
    if (before > 1997) {
        TLagerHaend item(store, before);
        AnvendAnalyse(held, 0, item);
    }
    TLagerHaend item(store, year);
    AnvendAnalyse(held, 0, item);
    held.MinFaktor = IsMissingFloat(nBefore) || std::fabs(nBefore) <= 0.00001 || IsMissingFloat(minN)
                         ? minN
                         : minN * held.N / nBefore;
    if (IsMissingFloat(opening.GHN_MAENGDE))
        opening.GHN_MAENGDE = held.Maengde;
    // After a missing amount was set to the whole stock the ratio is 1, so the opening stock takes
    // over all nutrients.
    TakeShare(opening, held);

    double n = 0, udn = 0, eft = 0, carriedUdn = 0, carriedEft = 0;
    for (size_t i = 0; i < last; ++i) {
        const TYearEvent& y = events[i];
        if (!IsSupply(y.Event.GHN_HAENDTYPE))
            continue;
        // The weight is all the N a supply brings: its daily N times its days, with both end days
        // counted. A supply whose weight is missing is left out of the sums and of n alike.
        const double w = UndefMul(y.End - y.Start + 1, y.Event.GHN_N);
        if (IsMissingFloat(w))
            continue;
        n += w;
        udn += w * Or0(y.UdnKrav);
        eft += w * Or0(y.EftVirkKrav);
        carriedUdn += w * Or0(y.CarriedUdnKrav);
        carriedEft += w * Or0(y.CarriedEftVirkKrav);
    }
    // Without N there is nothing to weight by, so the requirements become 0 instead of the result
    // of a division by zero.
    if (std::fabs(n) <= 0.00001) {
        opening.GHN_UDNKRAV = opening.GHN_EFTVIRKKRAV = 0;
        PutFieldText(opening.GHN_EXTRADATA, "0");
    } else {
        opening.GHN_UDNKRAV = UndefRound(udn / n);
        opening.GHN_EFTVIRKKRAV = UndefRound(eft / n);
        // Two percentages in one number: means of 70 and 15 give 700015.
        PutFieldText(opening.GHN_EXTRADATA,
                     std::to_string(UndefRound(10000 * (carriedUdn / n) + carriedEft / n)));
    }
}

void JusterLagerUdtag(TTransferKeyFigures& figures, int32_t storeId, const TDateRec& from, TUniqueIds* ids) {
    const TTimingProbe probe(figures.Engine(), "GdnFunc", "JusterLagerUdtag",
                             "Lager: " + std::to_string(storeId));
    auto& events = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "JusterLagerUdtag");
    const int32_t year = DatoToHostAar(from);
    // Holds the id and not the position, so the list does not rely on positions staying put while
    // events are updated; each is looked up again just before use.
    struct TDue {
        int32_t Key;
        int32_t Id;
    };
    std::vector<TDue> due;
    int32_t openingId = MissingInt;
    for (int32_t i = 1; i <= events.RecCountForYear(year); ++i) {
        const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events.RecForYear(i, year));
        if (e.GHN_GDNLAGER_ID == storeId &&
            (e.GHN_HAENDTYPE == Withdrawal || e.GHN_HAENDTYPE == OtherWithdrawal) &&
            DayKey(e.GHN_STARTDATO) >= DayKey(from))
            due.push_back({DayKey(e.GHN_STARTDATO), e.GHN_ID});
    }
    // UdfyldLagerUdtag reads the store's content anew for each event, so the earlier withdrawals
    // have to be updated first.
    std::stable_sort(due.begin(), due.end(), [](const TDue& a, const TDue& b) { return a.Key < b.Key; });
    for (const TDue& d : due) {
        const int32_t pos = YearPositionOfId(events, d.Id, year);
        fr::TRec_M_HUSDYRGDNHAEND e;
        events.Get(pos, year, &e);
        // Keeps an amount the event already has and recalculates only what follows from it.
        UdfyldLagerUdtag(figures, e);
        if (!events.UpdateEvent(&e, pos, year))
            throw EKvFatalErr(
                Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke rette husdyrgødningshændelse med ID: %0:d"),
                       {d.Id}));
    }
    fr::TRec_M_GDNLAGER store;
    // Without ids the work ends with the withdrawals. A store closed in year itself still gets an
    // opening stock, as that is dated 31 July of year, the last day of the store's life in
    // StoreExistsOn.
    if (ids == nullptr || !FindStore(storeId, store) ||
        (!IsMissingInt(store.GLG_NEDLAGT) && store.GLG_NEDLAGT < year))
        return;
    const int32_t next = year + 1;
    for (int32_t i = 1; i <= events.RecCountForYear(next) && IsMissingInt(openingId); ++i) {
        const auto& e = *static_cast<const fr::TRec_M_HUSDYRGDNHAEND*>(events.RecForYear(i, next));
        if (e.GHN_GDNLAGER_ID == storeId && e.GHN_HAENDTYPE == OpeningStock)
            openingId = e.GHN_ID;
    }
    fr::TRec_M_HUSDYRGDNHAEND opening;
    const int32_t pos = IsMissingInt(openingId) ? MissingInt : YearPositionOfId(events, openingId, next);
    // A missing position stands for a new event, here and again when choosing between insert and
    // update.
    if (IsMissingInt(pos)) {
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRGDNHAEND, &opening);
        opening.GHN_ID = ids->GET_UNIK_GHN_ID();
        opening.GHN_HAENDTYPE = OpeningStock;
        opening.GHN_GDNLAGER_ID = storeId;
        opening.GHN_REF_ID = MissingInt;
    } else {
        events.Get(pos, next, &opening);
    }
    SetOptIdStamp(M_HUSDYRGDNHAEND, &opening);
    // Clears the amount of an existing opening stock too; otherwise BeregnPrimoLager would keep
    // the old amount and only rescale its nutrients.
    opening.GHN_MAENGDE = MissingFloat;
    opening.GHN_STARTDATO = opening.GHN_SLUTDATO = SameDay(static_cast<int16_t>(year), 7, 31);
    // The event belongs to the harvest year after its date, and BeregnPrimoLager derives the year
    // to replay from this field, so it is set before the call.
    opening.GHN_AAR = next;
    BeregnPrimoLager(opening);
    const bool written =
        IsMissingInt(pos) ? events.InsertEvent(&opening, next) : events.UpdateEvent(&opening, pos, next);
    if (!written)
        throw EKvFatalErr(Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke gemme primolager med ID: %0:d"),
                                 {opening.GHN_ID}));
}

bool StoreExists(int32_t storeId) {
    fr::TRec_M_GDNLAGER store;
    return FindStore(storeId, store);
}

bool StoreActiveInYear(int32_t storeId, int32_t year) {
    fr::TRec_M_GDNLAGER store;
    return FindStore(storeId, store) && (IsMissingInt(store.GLG_OPRETTET) || store.GLG_OPRETTET <= year) &&
           (IsMissingInt(store.GLG_NEDLAGT) || store.GLG_NEDLAGT >= year);
}

// A store created in 2004 and closed in 2006 exists from 20030801 to 20060731, both days included.
bool StoreExistsOn(int32_t storeId, const TDateRec& date) {
    fr::TRec_M_GDNLAGER store;
    if (!FindStore(storeId, store))
        return false;
    const int32_t day = DayKey(date);
    if (!IsMissingInt(store.GLG_OPRETTET) && day < (store.GLG_OPRETTET - 1) * 10000 + 801)
        return false;
    return IsMissingInt(store.GLG_NEDLAGT) || day <= store.GLG_NEDLAGT * 10000 + 731;
}

// The store, amount and start date must be in place before UdfyldLagerUdtag, which reads all
// three.
void FillStoreConsumptionEvent(TTransferKeyFigures& figures, const fr::TRec_M_BEHANDLING& treatment,
                               const fr::TRec_M_MARKFORBRUG& consumption, fr::TRec_M_HUSDYRGDNHAEND& e) {
    e.GHN_GDNLAGER_ID = consumption.MFB_FORBRUGSSPEC;
    e.GHN_HAENDTYPE = Withdrawal;
    e.GHN_REF_ID = consumption.MFB_ID;
    // Negative because it leaves the store: an area of 10 with 25 per unit of area gives -250. If
    // the product comes out missing, UdfyldLagerUdtag takes the whole content.
    e.GHN_MAENGDE = UndefMul(UndefMul(-1.0, treatment.BHD_AREAL), consumption.MFB_MAENGDE);
    e.GHN_STARTDATO = treatment.BHD_DATO;
    UdfyldLagerUdtag(figures, e);
}

} // namespace kv
