// Summing the supplies of a store's harvest year.
#include "fieldplan/transferfigures/tilledt_pr_lager.h"

#include <algorithm>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

namespace {

// Sums the supplies of a store's harvest year, event types 0, 1 and 2, and steps back year by year
// until one has an amount. Value passes its arguments to RecalculateIfNeeded and returns supply_,
// which Recalculate fills from the event lists in events_. Share turns each event's requirement
// numbers into per cent, and these give the N that falls under the utilisation and after-effect
// requirements.
constexpr const char* Figure = "ntTilledtPrLager";

TDateTime Day(const TDateRec& d) {
    return EncodeDate(d.year, d.month, d.day);
}

// The share in per cent of an event's N under a requirement: -2 none, -1 the event's own number,
// else the law's number valid at date (0 when the law has none).
template <class TBuffer, class TRec>
double Share(int32_t lawNo, int32_t own, const TDateRec& date, ODBCTableNo table, int32_t TRec::*krav) {
    if (lawNo == -2)
        return 0;
    if (lawNo == -1)
        return UndefDiv(UndefIntToFloat(own), 100);
    try {
        TRec rec;
        RequiredBufferOf<TBuffer>(table, Figure).GetByNormNo(lawNo, date, &rec);
        return UndefIntToFloat(rec.*krav);
    } catch (const EKvMissingData&) {
        return 0;
    }
}

} // namespace

TntTilledtPrLager::TntTilledtPrLager(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures&)
    : TNoegleTal(engine, std::move(name)) {
    Subscribe(RequiredBufferOf<TKvBuffer>(M_HUSDYRGDNHAEND, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_GDNLAGER, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKFORBRUG, Figure));
    engine.Host().Add(*this);
}

TTilfoersel TntTilledtPrLager::Value(int32_t year, int32_t lookBack, int32_t normYear, int32_t lagerId) {
    RecalculateIfNeeded(TArgs{year, lookBack, normYear, lagerId}, args_);
    return supply_;
}

void TntTilledtPrLager::Recalculate() {
    // Recalculate also runs for new arguments alone, and then the lists already built stay in use.
    if (IsDirty())
        events_.Clear();
    supply_ = {};
    // Taken from NormYear once, so looking back to earlier years does not change which law numbers
    // apply.
    const TDateRec lawDate = HostAarStart(args_.NormYear);
    auto& buffer = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, Figure);
    // The stored arguments move back with the years looked at, so the next call computes again.
    do {
        TLagerHaend& item = events_.FindOrAdd(args_.LagerId, args_.Year);
        const TDateTime from = StartDag(args_.Year), to = SlutDag(args_.Year);
        for (int32_t type : {0, 1, 2}) {
            for (int32_t pos : item.HaendListe(type)) {
                fr::TRec_M_HUSDYRGDNHAEND e;
                buffer.Get(pos, args_.Year, &e);
                const TDateTime start = Day(e.GHN_STARTDATO), end = Day(e.GHN_SLUTDATO);
                if (end < from || start > to)
                    continue;
                // First and last day both count, and days outside the harvest year are cut off.
                const double days = std::min(to, end) - std::max(from, start) + 1;
                supply_.Maengde += e.GHN_MAENGDE * days;
                supply_.N += e.GHN_N * days;
                const double udn = Share<TDBBLovKrav, fr::TRec_M_LOVKRAV>(
                    e.GHN_LOVKRAVNR, e.GHN_UDNKRAV, lawDate, M_LOVKRAV, &fr::TRec_M_LOVKRAV::LVK_KRAV);
                // 2 N a day for 10 days at 60 %: 60 % of 10 days is 6, times 2 gives 12.
                supply_.NUdnKrav = UndefAdd(supply_.NUdnKrav, UndefMul(e.GHN_N, UndefPctOf(udn, days)));
                const double eft = Share<TDBBLovEftervirkKrav, fr::TRec_M_LOVEFTERVIRKKRAV>(
                    e.GHN_LOVEFTVIRKKRAVNR, e.GHN_EFTVIRKKRAV, lawDate, M_LOVEFTERVIRKKRAV,
                    &fr::TRec_M_LOVEFTERVIRKKRAV::LEK_KRAV);
                supply_.NEftVirkKrav =
                    UndefAdd(supply_.NEftVirkKrav, UndefMul(e.GHN_N, UndefPctOf(eft, days)));
            }
        }
        // The first year with an amount ends the search, so older supplies are not mixed in.
        if (supply_.Maengde > 0)
            break;
        --args_.Year;
        // A look-back of 2 from 2004 tries 2004, 2003 and 2002; the starting year is tried even
        // with 0.
        --args_.LookBack;
    } while (args_.LookBack >= 0);
    // Without an amount there is nothing to divide by, and NPrEnhed keeps the value it got from
    // the reset above.
    if (supply_.Maengde > 0)
        supply_.NPrEnhed = supply_.N / supply_.Maengde;
    TNoegleTal::Recalculate();
}

} // namespace kv
