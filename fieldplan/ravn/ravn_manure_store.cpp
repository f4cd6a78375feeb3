// One manure store of the property-year: its nitrogen balanced by RAVN manure type, the shares
// written back into its events in the field database, then its statement, capacity, inflow,
// analysis and agreement rows.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/manure_balance.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

namespace {

using TEvent = fr::TRec_M_HUSDYRGDNHAEND;

// Shares treats the twenty separate fields as one array. This holds only if the last lies exactly
// 19 doubles after the first (19 * 8 = 152 bytes), so a changed record layout stops the build
// here.
static_assert(offsetof(TEvent, GHN_WMT_GDNTYPER_20) - offsetof(TEvent, GHN_WMT_GDNTYPER_01) ==
              (RavnManureTypeCount - 1) * sizeof(double));

// The pointer leads into e itself: writing through it changes the event, and it is valid only as
// long as e lives.
double* Shares(TEvent& e) {
    return &e.GHN_WMT_GDNTYPER_01;
}

// Order on the same day by event type; -1 for a type the balance does not know.
int32_t OrderCode(int32_t type) {
    // The code becomes the last digit of the sort key in BalanceManureStore, so on a shared date a
    // status (type 5) is handled first and an inflow (type 2) last. Codes from 3 up also mark the
    // types whose end date splits the periods there; renumbering changes both.
    switch (type) {
    case 5:
        return 0;
    case 1:
        return 1;
    case 3:
    case 4:
        return 2;
    case 0:
        return 3;
    case 7:
        return 4;
    case 2:
        return 5;
    default:
        return -1;
    }
}

// Differences between day numbers count real days, which yyyymmdd values do not: from 20240228 to
// 20240301 is 2 days, while the plain numbers differ by 73.
int32_t DayNumber(int32_t ravnDate) {
    return static_cast<int32_t>(DateRecToDateTime(RavnDateToDateRec(ravnDate)));
}

// yyyymmdd of a date moved by days; MissingInt for a missing date.
int32_t RavnDatePlus(const TDateRec& date, int32_t days) {
    // The missing date has to be caught before the date arithmetic. The result is MissingInt, not
    // RavnMissing, because the callers test it with IsMissingInt.
    if (DateRecToRavnDate(date) == RavnMissing)
        return MissingInt;
    return DateRecToRavnDate(DateTimeToDateRec(DateRecToDateTime(date) + days));
}

// The year is in the highest digits, so comparing two such numbers as integers compares the dates:
// 20231201 < 20240101.
int32_t Ymd(int32_t year, int32_t month, int32_t day) {
    return year * 10000 + month * 100 + day;
}

// A balanced event: where it is and when.
struct TListedEvent {
    // BalanceManureStore builds the key this way: 20240801 with code 3 gives 202408013. The
    // analysis and agreement lists use the plain date without an order code.
    int64_t Key; // start × 10 + order code
    int32_t Seq; // order of adding; later first among equal keys
    // In BalanceManureStore this is the buffer position, counted from 1; in the analysis and
    // agreement lists it is an index into the event vector, counted from 0.
    int32_t Position;
    int32_t Offset; // k: 0 for the harvest year, 1 for the next
};

// A's events in order of key, later-added first among equal keys.
void SortListed(std::vector<TListedEvent>& list) {
    // std::sort does not keep the order of equal elements, so Seq, which is unique within a list,
    // settles ties: of two events with the same key, number 4 comes before number 2.
    std::sort(list.begin(), list.end(), [](const TListedEvent& a, const TListedEvent& b) {
        return a.Key != b.Key ? a.Key < b.Key : a.Seq > b.Seq;
    });
}

// Characters of a text column as stored, counted from 0.
template <size_t N> std::string Chars(const char (&field)[N], size_t from, size_t count) {
    // The column may be filled to its full width with no terminating zero, so the length is
    // bounded by N.
    const std::string text(field, strnlen(field, N));
    // substr throws when the start lies beyond the end of the text; a short column gives an empty
    // string instead.
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

// The result is a looked-up RAVN type for event types 0, 1 and 7, 0 for type 2, and -1 for the
// other types, which need none. RavnMissing, -99 in the log texts, means that no type was found.
// BalanceManureStore tells these cases apart by comparing with -1, so the values must stay
// distinct.
int32_t TRavnConversion::EventManureType(const TEvent& e, int32_t year) {
    const int32_t type = e.GHN_HAENDTYPE;
    if (type == 1) {
        // What GHN_REF_ID refers to depends on the event type: here it is the manure type itself,
        // for types 0 and 7 a livestock holding, and for type 2 the inflow type by which
        // WriteStoreInflows groups.
        const int32_t o = LkGoedningsType(e.GHN_REF_ID, 16);
        if (o == RavnMissing)
            WriteConvLog(3,
                         "Ukendt modtaget gødningstype (GT = -99):  (GHN_ID):" + IntToStrOrBlank(e.GHN_ID) +
                             " (GLG_ID): " + IntToStrOrBlank(e.GHN_GDNLAGER_ID) +
                             " (GHN_REF_ID): " + IntToStrOrBlank(e.GHN_REF_ID));
        return o;
    }
    // Past this point the event type is 0 or 7, and the manure type has to be found by way of the
    // holding.
    if (type != 0 && type != 7)
        return type == 2 ? 0 : -1;
    int32_t o = RavnMissing;
    int32_t livestockType = MissingInt;
    int32_t category = RavnMissing;
    const auto holdings = FieldYearRecords<fr::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD, year);
    const auto holding = std::find_if(holdings.begin(), holdings.end(), [&](const fr::TRec_M_HUSDYRHOLD& h) {
        return h.HDH_ID == e.GHN_REF_ID;
    });
    // An unknown holding gives RavnMissing without a log line; the message further down covers a
    // holding that was found but whose category or manure type was not.
    if (holding == holdings.end())
        return RavnMissing;
    livestockType = holding->HDH_HUSDYRTYPE_ID;
    // Without a category o keeps RavnMissing, so this case ends in the same log message as a
    // failed manure type lookup.
    if (const std::optional<int32_t> c = LivestockCategory(livestockType, year)) {
        category = *c;
        o = LkGoedningsType(e.GHN_GDNTYPE, CategoryMask(category));
    }
    if (o == RavnMissing)
        WriteConvLog(3, "Ukendt gødningstype (GT = -99) for hændelsestype: " + IntToStrOrBlank(type) +
                            " (GHN_ID):" + IntToStrOrBlank(e.GHN_ID) +
                            " (GLG_ID): " + IntToStrOrBlank(e.GHN_GDNLAGER_ID) + " HusdType: " +
                            IntToStrOrBlank(livestockType) + " HusdKat.: " + IntToStrOrBlank(category));
    return o;
}

// A livestock type with no record for the year is an expected case and becomes nullopt; exceptions
// other than EKvMissingData pass on to the caller.
std::optional<int32_t> TRavnConversion::LivestockCategory(int32_t livestockType, int32_t year) {
    fr::TRec_M_HUSDYRTYPE type;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRTYPE, &type);
    try {
        FieldBuffer<TDBBHusdyrType>(M_HUSDYRTYPE).GetForYear(livestockType, year, &type);
    } catch (const EKvMissingData&) {
        return std::nullopt;
    }
    return type.HDT_KATEGORI;
}

// Each category has its own bit for LkGoedningsType: 1 gives 1, 2 gives 2 and any other value,
// such as 3, gives 4. Received manure is looked up with 16 instead.
int32_t TRavnConversion::CategoryMask(int32_t category) {
    return category == 1 ? 1 : category == 2 ? 2 : 4;
}

// Cuts the time into periods at the dates where events start or end, and runs through them in
// order. In each period the events that overlap it are booked in key order with their amount for
// the shared days, and an event that starts with the period gets the current shares stored in its
// record. The balance carries its state from period to period, so neither the periods nor the
// events within them may be reordered.
void TRavnConversion::BalanceManureStore(const fr::TRec_M_GDNLAGER& store) {
    const int32_t y = Context.HostAar;
    // The window covers two years from 1 August and excludes its last date: for harvest year 2024
    // it is 20230801 up to but not including 20250801, with mid at 20240801.
    const int32_t w0 = Ymd(y - 1, 8, 1), w1 = Ymd(y + 1, 8, 1), mid = Ymd(y, 8, 1);
    auto& events = FieldBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    const std::string name = FieldText(store.GLG_NAVN);

    std::vector<TListedEvent> list;
    std::vector<int32_t> boundaries;
    for (int32_t k = 0; k <= 1; ++k) {
        const auto yearEvents = FieldYearRecords<TEvent>(M_HUSDYRGDNHAEND, y + k);
        for (size_t i = 0; i < yearEvents.size(); ++i) {
            const TEvent& e = yearEvents[i];
            if (e.GHN_GDNLAGER_ID != store.GLG_ID || e.GHN_HAENDTYPE == 6)
                continue;
            // A status counts from the day after its date, so one entered for 31 July opens the
            // period that starts on 1 August.
            const int32_t shift = e.GHN_HAENDTYPE == 5 ? 1 : 0;
            const int32_t s = RavnDatePlus(e.GHN_STARTDATO, shift);
            // The end is the first day after the event, so end minus start is the number of days:
            // 1 to 10 March ends on 11 March and has 10 days.
            const int32_t end = RavnDatePlus(e.GHN_SLUTDATO, shift + 1);
            const bool inWindow =
                (!IsMissingInt(s) && w0 <= s && s < w1) || (!IsMissingInt(end) && w0 <= end && end < w1);
            // The start date is needed for the sort key and the boundary, so an event without one
            // is left out even if its end lies in the window.
            if (!inWindow || IsMissingInt(s))
                continue;
            const int32_t code = OrderCode(e.GHN_HAENDTYPE);
            if (code < 0) {
                WriteConvLog(4, "Ukendt hændelsestype: " + IntToStrOrBlank(e.GHN_HAENDTYPE) +
                                    " ID=" + IntToStrOrBlank(e.GHN_ID));
                continue;
            }
            // The event buffer counts positions from 1 and the vector from 0, hence i + 1.
            list.push_back(
                {int64_t{s} * 10 + code, static_cast<int32_t>(list.size()), static_cast<int32_t>(i + 1), k});
            // Each listed event's start becomes a boundary; the storing of shares below relies on
            // this, as it waits for the period that begins on that date.
            boundaries.push_back(s);
            // Types 0, 7 and 2 also split the time where they end. The others may run across a
            // boundary and are then divided between periods by days.
            if (code >= 3 && !IsMissingInt(end))
                boundaries.push_back(end);
        }
    }
    // With 1 August of the harvest year as a boundary, no period reaches across the change of plan
    // year. It also means that the list of boundaries is not empty, even for a store without
    // events.
    boundaries.push_back(mid);
    std::sort(boundaries.begin(), boundaries.end());
    // std::unique removes equal neighbours only, so the sort has to come first. Without this step,
    // events on the same date would give periods of no length.
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    SortListed(list);

    TManureBalance balance(Ymd(y, 12, 1),
                           [this](int kind, const std::string& text) { WriteConvLog(kind, text); });
    size_t first = 0;
    // Periods that start before the window are skipped, so the days an event has before the first
    // period are not booked. The size test stops at the last boundary if all of them are too
    // early.
    while (first + 1 < boundaries.size() && boundaries[first] < w0)
        ++first;
    for (size_t p = first; p + 1 < boundaries.size(); ++p) {
        const int32_t p0 = boundaries[p], p1 = boundaries[p + 1];
        for (const TListedEvent& listed : list) {
            const int32_t s = static_cast<int32_t>(listed.Key / 10);
            // The list is sorted by start, so no later event can touch this period either. An
            // event starting exactly on p1 gets past this test but has 0 days below.
            if (s > p1)
                break;
            TEvent e;
            // The list holds no copy of the record, only its position within the year. An update
            // must therefore not move events around while the loop runs.
            events.Get(listed.Position, y + listed.Offset, &e);
            const int32_t type = e.GHN_HAENDTYPE;
            // Must be the same calculation as when the list was built, with the extra day for a
            // status; otherwise the periods and the day counts no longer fit together.
            const int32_t end = RavnDatePlus(e.GHN_SLUTDATO, (type == 5 ? 1 : 0) + 1);
            if (IsMissingInt(end) || end <= s)
                continue;
            // The part of the event inside the period. An event from 10 to 19 March has its end on
            // 20 March; with a boundary on 15 March it gives 5 days to the period before and 5 to
            // the one after.
            const int32_t from = std::max(s, p0), to = std::min(end, p1);
            const int32_t days = DayNumber(to) - DayNumber(from);
            if (days <= 0)
                continue;
            const TManureBalanceEvent be{name, store.GLG_ID, e.GHN_ID, type, s, from};
            // Quantity and nitrogen are stored per day, so 20 a day over 5 shared days gives 100.
            // A status is a level and not a flow, and its branches below pass on the undivided
            // amounts.
            const double qd = UndefMul(e.GHN_MAENGDE, days);
            const double nd = UndefMul(e.GHN_N, days);
            // The event's own year is passed, since holdings and livestock types are kept by year
            // and a next-year event must be matched with next year's records.
            const int32_t o = EventManureType(e, y + listed.Offset);
            // These types add manure of one particular RAVN type, so they need a number that
            // points to a share column, 1 to RavnManureTypeCount. The other types need none.
            const bool ownSupply = type == 0 || type == 1 || type == 7;
            // RavnMissing fails this test and the next one, so such an event adds nothing to the
            // balance. The storing of shares after the branches still applies to events left out
            // here.
            if (ownSupply && o >= -1 && (o < 1 || o > RavnManureTypeCount)) {
                // Outside the twenty share columns: left out, as an unknown type is.
                WriteConvLog(3, "Ugyldig RAVN gødningstype " + std::to_string(o) +
                                    " (GHN_ID): " + std::to_string(e.GHN_ID));
            } else if (o >= -1) {
                if (ownSupply) {
                    balance.OwnSupply(o, qd, nd, be);
                } else if (type == 2) {
                    balance.Inflow(qd, nd);
                } else if (type == 3 || type == 4) {
                    balance.Removal(qd, nd, be);
                } else if (listed.Offset == 0 && ResetStoresFlag) {
                    // With ResetStoresFlag set, the amounts and shares entered in the harvest
                    // year's status are not used; the store starts from the reset balance.
                    balance.Reset();
                    continue;
                } else if (listed.Offset == 0) {
                    // A share not entered is none.
                    TManureTypeShares shares;
                    std::transform(Shares(e), Shares(e) + RavnManureTypeCount, shares.begin(),
                                   [](double g) { return IsMissingFloat(g) ? 0.0 : g; });
                    // This is the one place where stored shares are read as input, which is why
                    // the harvest year's status is kept out of the update below.
                    balance.OpeningStatus(e.GHN_MAENGDE, e.GHN_N, shares, be);
                } else {
                    // A status of the next year does not bring in its stored shares. They are
                    // instead overwritten with the calculated ones below, unlike those of the
                    // harvest year's status.
                    balance.FollowingStatus(e.GHN_MAENGDE, e.GHN_N, be);
                }
            }
            // Boundaries are unique, so an event's start matches p0 in one period at most and its
            // shares are stored at most once. An event that began before the first period keeps
            // the shares it has.
            if ((type == 5 && listed.Offset == 0) || s != p0)
                continue;
            // Taken after the event itself has been booked, so a supply that starts here is
            // already part of what is stored with it.
            const TManureTypeShares shares = balance.SavedShares();
            std::copy(shares.begin(), shares.end(), Shares(e));
            // A failed update stops the conversion with an exception; the events updated earlier
            // in the loop have by then already been changed.
            if (!events.UpdateEvent(&e, listed.Position, y + listed.Offset))
                throw EKvFatalErr("Gødningshændelsen " + std::to_string(e.GHN_ID) +
                                  " kunne ikke opdateres i markdatabasen");
        }
        // Closes the period once all its events are booked; the next one builds on what the
        // balance then holds.
        balance.EndPeriod();
    }
}

// lagerId must already be accepted by the caller. If the store has no record for the year in
// M_WMT_GDNLAGER, wmtStore is a null record with DMGLG_ID missing, which the writers test before
// they use it.
bool TRavnConversion::ConvertManureStore(const fr::TRec_M_GDNLAGER& store,
                                         const fr::TRec_M_WMT_GDNLAGER& wmtStore, int32_t lagerId) {
    BalanceManureStore(store);
    WriteStoreStatement(store, wmtStore, lagerId);
    WriteStoreCapacity(store, wmtStore, lagerId);
    WriteStoreInflows(store, lagerId);
    WriteStoreAnalyses(store, lagerId);
    WriteStoreAgreements(store, lagerId);
    return true;
}

// The amount available is the opening stock plus the supply of the plan year, and the amount
// spread is a separate total. For harvest year 2024 the stock is that of 31 July 2023 and the
// movements run from 1 August 2023 to 31 July 2024.
void TRavnConversion::WriteStoreStatement(const fr::TRec_M_GDNLAGER& store,
                                          const fr::TRec_M_WMT_GDNLAGER& wmtStore, int32_t lagerId) {
    const int32_t y = Context.HostAar;
    if (TransferFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen lagernøgletal");
    TntOrgGdnPrLager& figure = TransferFigures->ntOrgGdnPrLager();
    const TDateRec opening{static_cast<int16_t>(y - 1), 7, 31};
    const TDateRec from{static_cast<int16_t>(y - 1), 8, 1};
    const TDateRec to{static_cast<int16_t>(y), 7, 31};
    const TOrgGdnTotals open = figure.Value(y, opening, opening, "", HaendTyper({5}), false, store.GLG_ID);
    // Type 4 is summed together with the supplies here, although BalanceManureStore books it as a
    // removal; only type 3 counts as spread.
    const TOrgGdnTotals supply =
        figure.Value(MissingInt, from, to, "", HaendTyper({0, 1, 2, 4, 7}), false, store.GLG_ID);
    const TOrgGdnTotals spread = figure.Value(MissingInt, from, to, "", HaendTyper({3}), false, store.GLG_ID);

    fr::TRec_AAD_LAGEROPGOERELSE row;
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_LAGEROPGOERELSE, &row);
    row.DALOP_EJDID = lagerId / 100;
    row.DALOP_LAGERID = lagerId;
    PutFieldText(row.DALOP_NAVN, FieldText(store.GLG_NAVN));
    row.DALOP_TIL_UDBRING_MGD = RealToRavn(UndefAdd(open.Maengde, supply.Maengde));
    row.DALOP_N_UDBRING_MGD = RealToRavn(UndefAdd(open.N, supply.N));
    row.DALOP_P_UDBRING_MGD = RealToRavn(UndefAdd(open.P, supply.P));
    row.DALOP_K_UDBRING_MGD = RealToRavn(UndefAdd(open.K, supply.K));
    // Subtracting from a missing value turns the sign, so a total of -250 is written as 250, while
    // a missing total stays missing.
    row.DALOP_UDBRAGT_MGD = RealToRavn(UndefSub(MissingFloat, spread.Maengde));
    row.DALOP_N_UDBRAGT_MGD = RealToRavn(UndefSub(MissingFloat, spread.N));
    row.DALOP_P_UDBRAGT_MGD = RealToRavn(UndefSub(MissingFloat, spread.P));
    row.DALOP_K_UDBRAGT_MGD = RealToRavn(UndefSub(MissingFloat, spread.K));
    const bool monitored = !IsMissingInt(wmtStore.DMGLG_ID);
    row.DALOP_MAALT_LAGERINDH = monitored ? IntToRavn(wmtStore.DMGLG_LAGEROPGORELSE) : RavnMissing;
    row.DALOP_MAALEDATO = monitored ? DateRecToRavnDate(wmtStore.DMGLG_OPGDATO) : RavnMissing;
    PutFieldText(row.DALOP_BEMAERK, monitored ? WmtRemarkText(wmtStore.DMGLG_OPGBEMAERK_ID, y) : "");
    // The adjustment is written as a percentage, and 100 stands when the store has no record for
    // the year. A stored factor of 0.95 becomes 95, and the first matching record is the one used.
    row.DALOP_JUSTERING = 100;
    for (const auto& a : FieldYearRecords<fr::TRec_M_AARSJUSTERING>(M_AARSJUSTERING, y))
        if (a.AAJ_LAGER_ID == store.GLG_ID) {
            row.DALOP_JUSTERING = IntToRavn(UndefMulIntRound(100, a.AAJ_JUSTERING));
            break;
        }
    InsertTargetRow(AAD_LAGEROPGOERELSE, &row);
}

void TRavnConversion::WriteStoreCapacity(const fr::TRec_M_GDNLAGER& store,
                                         const fr::TRec_M_WMT_GDNLAGER& wmtStore, int32_t lagerId) {
    const bool monitored = !IsMissingInt(wmtStore.DMGLG_ID);
    // With a monitoring record, a capacity, a number of months or a remark id above 0 is enough
    // for a row; without one, the capacity alone decides. A store with 9 months but no capacity
    // thus gets a row with the quantity missing.
    const bool written =
        monitored ? !(IsMissingInt(store.GLG_KAPACITET) && IsMissingInt(wmtStore.DMGLG_MDRLAGERKAP) &&
                      wmtStore.DMGLG_KAPBEMAERK_ID <= 0)
                  : !IsMissingInt(store.GLG_KAPACITET);
    if (!written)
        return;
    fr::TRec_AAD_OPBEV_KAP row;
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_OPBEV_KAP, &row);
    row.DAOKP_EJDID = lagerId / 100;
    row.DAOKP_LAGERID = lagerId;
    row.DAOKP_MAENGDE = IntToRavn(store.GLG_KAPACITET);
    row.DAOKP_MDR = monitored ? IntToRavn(wmtStore.DMGLG_MDRLAGERKAP) : RavnMissing;
    PutFieldText(row.DAOKP_BEMAERK,
                 monitored ? WmtRemarkText(wmtStore.DMGLG_KAPBEMAERK_ID, Context.HostAar) : "");
    InsertTargetRow(AAD_OPBEV_KAP, &row);
}

void TRavnConversion::WriteStoreInflows(const fr::TRec_M_GDNLAGER& store, int32_t lagerId) {
    const int32_t y = Context.HostAar;
    // Both limits are included here, unlike the window in BalanceManureStore, which is why the day
    // count below adds 1.
    const int32_t from = DayNumber(Ymd(y - 1, 8, 1)), to = DayNumber(Ymd(y, 7, 31));
    struct TSums {
        double Quantity = 0, N = 0, P = 0, K = 0;
    };
    // A missing amount makes its sum missing.
    const auto add = [](double& sum, double amount, int32_t days) {
        sum = IsMissingFloat(sum) || IsMissingFloat(amount) ? MissingFloat : sum + amount * days;
    };
    std::map<int32_t, TSums> groups;
    for (const TEvent& e : FieldYearRecords<TEvent>(M_HUSDYRGDNHAEND, y)) {
        if (e.GHN_GDNLAGER_ID != store.GLG_ID || e.GHN_HAENDTYPE != 2)
            continue;
        // The group is created before the dates are tested, so an inflow type whose events all
        // fall outside the plan year still gets a row, with quantity 0.
        TSums& sums = groups[e.GHN_REF_ID];
        const int32_t start = DayNumber(DateRecToRavnDate(e.GHN_STARTDATO));
        const int32_t end = DayNumber(DateRecToRavnDate(e.GHN_SLUTDATO));
        if (start > to || end < from)
            continue;
        // Only the days inside the plan year count: for harvest year 2024, an inflow from 25 July
        // to 5 August 2023 is cut to 1 to 5 August, 5 - 1 + 1 = 5 days.
        const int32_t days = std::min(end, to) - std::max(start, from) + 1;
        add(sums.Quantity, e.GHN_MAENGDE, days);
        add(sums.N, e.GHN_N, days);
        add(sums.P, e.GHN_P, days);
        add(sums.K, e.GHN_K, days);
    }
    for (const auto& [inflowType, sums] : groups) {
        fr::TRec_AAD_TILLEDNING row;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_TILLEDNING, &row);
        row.DATLL_LAGERID = lagerId;
        row.DATLL_TILLEDNTYPE = inflowType;
        row.DATLL_MAENGDE = RealToRavn(sums.Quantity);
        // The quantity is written as a total but N, P and K as content per unit: 500 N in a
        // quantity of 100 gives 5.
        row.DATLL_N = RealToRavn(UndefDiv(sums.N, sums.Quantity));
        row.DATLL_P = RealToRavn(UndefDiv(sums.P, sums.Quantity));
        row.DATLL_K = RealToRavn(UndefDiv(sums.K, sums.Quantity));
        InsertTargetRow(AAD_TILLEDNING, &row);
    }
}

void TRavnConversion::WriteStoreAnalyses(const fr::TRec_M_GDNLAGER& store, int32_t lagerId) {
    const auto events = FieldYearRecords<TEvent>(M_HUSDYRGDNHAEND, Context.HostAar);
    std::vector<TListedEvent> list;
    for (size_t i = 0; i < events.size(); ++i) {
        const TEvent& e = events[i];
        if (e.GHN_GDNLAGER_ID != store.GLG_ID || e.GHN_HAENDTYPE != 6)
            continue;
        // The date of the analysis is read from the extra data, not from the start date: with
        // 20240315 from character 22 on, the parts are 2024, 3 and 15.
        const int32_t year = StrToIntOrMissing(Chars(e.GHN_EXTRADATA, 22, 4).c_str());
        const int32_t month = StrToIntOrMissing(Chars(e.GHN_EXTRADATA, 26, 2).c_str());
        const int32_t day = StrToIntOrMissing(Chars(e.GHN_EXTRADATA, 28, 2).c_str());
        // The date is both sort key and output, so an analysis without a usable one is left out,
        // with no log line.
        if (IsMissingInt(year) || year <= 1900 || IsMissingInt(month) || month < 1 || month > 12 ||
            IsMissingInt(day) || day < 1 || day > 31)
            continue;
        list.push_back(
            {Ymd(year, month, day), static_cast<int32_t>(list.size()), static_cast<int32_t>(i), 0});
    }
    SortListed(list);
    for (const TListedEvent& listed : list) {
        const TEvent& e = events[static_cast<size_t>(listed.Position)];
        fr::TRec_AAD_GOEDNINGSANALYSE row;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_GOEDNINGSANALYSE, &row);
        row.DAGAN_LAGERID = lagerId;
        // The key carries no order code in this list, so it is the yyyymmdd date as it stands.
        row.DAGAN_DATO = static_cast<int32_t>(listed.Key);
        row.DAGAN_N = RealToRavn(e.GHN_N);
        row.DAGAN_P = RealToRavn(e.GHN_P);
        row.DAGAN_K = RealToRavn(e.GHN_K);
        row.DAGAN_NH4N = RealToRavn(e.GHN_NH4_N);
        row.DAGAN_AKTIV = RavnJaNej(e.GHN_EXTRADATA[0] == 'J');
        row.DAGAN_ANALYSEMETODE = IntToRavn(StrToIntOrMissing(Chars(e.GHN_EXTRADATA, 1, 1).c_str()));
        InsertTargetRow(AAD_GOEDNINGSANALYSE, &row);
    }
}

// Covers received (type 1) and delivered (type 4) manure. Agreement ids are fetched in order of
// start date, later-added events first on the same date, so a change in the sorting changes the
// order in which ids are asked for.
void TRavnConversion::WriteStoreAgreements(const fr::TRec_M_GDNLAGER& store, int32_t lagerId) {
    const int32_t y = Context.HostAar;
    const std::string& member = Context.EjendomId;
    const auto events = FieldYearRecords<TEvent>(M_HUSDYRGDNHAEND, y);
    std::vector<TListedEvent> list;
    for (size_t i = 0; i < events.size(); ++i) {
        const TEvent& e = events[i];
        if (e.GHN_GDNLAGER_ID == store.GLG_ID && (e.GHN_HAENDTYPE == 1 || e.GHN_HAENDTYPE == 4))
            list.push_back({DateRecToRavnDate(e.GHN_STARTDATO), static_cast<int32_t>(list.size()),
                            static_cast<int32_t>(i), 0});
    }
    SortListed(list);
    const auto names = FieldRecords<fr::TRec_M_NAVNLISTE>(M_NAVNLISTE);
    for (const TListedEvent& listed : list) {
        const TEvent& e = events[static_cast<size_t>(listed.Position)];
        const int32_t agreementId = LkGdnAftale(y, member, e.GHN_ID);
        // A failed id costs this agreement alone its row and the loop goes on, whereas a failed
        // store id in ConvertManureStores stops the conversion.
        if (agreementId < 1) {
            if (agreementId == -2)
                WriteConvLog(3, "Der er for mange gødningsaftaler på ejendommen: " + member);
            else
                WriteConvLog(4, "Ukendt fejl ved udtagning af AftaleID på: " + member +
                                    " returkode: " + IntToStrOrBlank(agreementId));
            continue;
        }
        const bool received = e.GHN_HAENDTYPE == 1;
        fr::TRec_AAD_GOEDNAFTAL row;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_GOEDNAFTAL, &row);
        row.DAGAT_EJDID = lagerId / 100;
        row.DAGAT_AFTALID = agreementId;
        row.DAGAT_GDNTYPE = received ? LkGoedningsType(e.GHN_REF_ID, 16) : RavnMissing;
        const int32_t start = DateRecToRavnDate(e.GHN_STARTDATO), end = DateRecToRavnDate(e.GHN_SLUTDATO);
        // The daily amount times the days of the whole agreement, both ends included and not cut
        // to the plan year: 20 a day from 1 to 10 March gives 200. Both dates are tested first, as
        // DayNumber needs real ones.
        row.DAGAT_MAENGDE = start == RavnMissing || end == RavnMissing
                                ? RavnMissingReal
                                : RealToRavn(UndefMul(e.GHN_MAENGDE, DayNumber(end) - DayNumber(start) + 1));
        row.DAGAT_LAGERID = lagerId;
        row.DAGAT_AFT_DATO = start;
        // The place of the 8-character name id depends on the direction: from character 2 for
        // received manure, from character 0 for delivered. An id not in the name list leaves the
        // owner's name empty.
        const std::string nameId = Chars(e.GHN_EXTRADATA, received ? 2 : 0, 8);
        const auto owner = std::find_if(names.begin(), names.end(), [&](const fr::TRec_M_NAVNLISTE& n) {
            return std::string(n.NLT_NAVN_ID, strnlen(n.NLT_NAVN_ID, sizeof n.NLT_NAVN_ID)) == nameId;
        });
        PutFieldText(row.DAGAT_LODSEJER, owner == names.end() ? "" : FieldText(owner->NLT_NAVN));
        row.DAGAT_EJDNR = IntToRavn(StrToIntOrMissing(FieldText(e.GHN_WMT_EJDNR).c_str()));
        row.DAGAT_HUSDTYPE = row.DAGAT_HUSDRACE = row.DAGAT_STALDTYPE = RavnMissing;
        // Both amounts are per day, so the days cancel out and the quotient is the content per
        // unit.
        row.DAGAT_N = RealToRavn(UndefDiv(e.GHN_N, e.GHN_MAENGDE));
        row.DAGAT_P = RealToRavn(UndefDiv(e.GHN_P, e.GHN_MAENGDE));
        row.DAGAT_K = RealToRavn(UndefDiv(e.GHN_K, e.GHN_MAENGDE));
        row.DAGAT_DE = RealToRavn(e.GHN_DYREENHEDER);
        PutFieldText(row.DAGAT_BEMAERK, WmtRemarkText(e.GHN_WMT_BEMAERK_ID, y));
        row.DAGAT_ANGIVET_KRAV = IntToRavn(e.GHN_UDNKRAV);
        InsertTargetRow(AAD_GOEDNAFTAL, &row);
    }
}

// Converts the stores one by one in order of id and stops with false at the first link id that is
// not accepted; the stores before it are then already converted.
bool TRavnConversion::ConvertManureStores() {
    const int32_t y = Context.HostAar;
    std::vector<fr::TRec_M_GDNLAGER> stores;
    // A store counts from the year it was set up through the year it was closed: with GLG_NEDLAGT
    // 2024 it is still part of harvest year 2024 but not of 2025.
    for (const auto& s : FieldRecords<fr::TRec_M_GDNLAGER>(M_GDNLAGER))
        if (s.GLG_OPRETTET <= y && (IsMissingInt(s.GLG_NEDLAGT) || s.GLG_NEDLAGT >= y))
            stores.push_back(s);
    std::stable_sort(stores.begin(), stores.end(),
                     [](const auto& a, const auto& b) { return a.GLG_ID < b.GLG_ID; });
    const auto monitored = FieldRecords<fr::TRec_M_WMT_GDNLAGER>(M_WMT_GDNLAGER);
    for (const fr::TRec_M_GDNLAGER& store : stores) {
        const int32_t lagerId = LkGdnLager(y, Context.EjendomId, store.GLG_ID);
        if (!LinkAccepted("LagerID", lagerId))
            return false;
        auto wmt = NullRecord<fr::TRec_M_WMT_GDNLAGER>(M_WMT_GDNLAGER);
        // The writers take a missing id as the sign that the store has no such record for the
        // year, so it is set explicitly before the search.
        wmt.DMGLG_ID = MissingInt;
        for (const auto& m : monitored)
            if (m.DMGLG_ID == store.GLG_ID && m.DMGLG_HOSTAAR == y) {
                wmt = m;
                break;
            }
        ConvertManureStore(store, wmt, lagerId);
    }
    return true;
}

} // namespace kv
