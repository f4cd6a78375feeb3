// The requirement rules of a store's manure by harvest year.
#include "fieldplan/transferfigures/n_krav_pr_lager.h"

#include <cmath>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/tilledt_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

namespace {

// Computes a store's nitrogen requirements in two figures, one as percentages and one as whole
// amounts for type 1 events. The percentages come either from the legal norms of the store's
// manure type or from weighing the opening stock together with the year's supplies, depending on
// harvest year and type. Both figures take their arguments through args_, which Recalculate reads,
// so they should be asked through ValueFor. Missing inputs come out as missing values and not as
// errors.
constexpr const char* Figure = "ntNKravPrLager";

void SubscribeStoreSources(TNoegleTal& figure) {
    figure.Subscribe(RequiredBufferOf<TKvBuffer>(M_HUSDYRGDNHAEND, Figure));
    figure.Subscribe(RequiredBufferOf<TKvBuffer>(M_GDNLAGER, Figure));
    figure.Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKFORBRUG, Figure));
}

// The range is tested before the cast, since converting a double that does not fit an int32_t is
// undefined; such values and missing ones become MissingInt.
int32_t WholeNumber(double x) {
    const double r = UndefRoundTo(0, x);
    if (IsMissingFloat(r) || std::fabs(r) > 2147483647.0)
        return MissingInt;
    return static_cast<int32_t>(r);
}

// One lookup serves both norm tables: the caller names the buffer, the record and the field to
// read. The find returns true when no norm applies at the date, which gives MissingFloat.
template <class TBuffer, class TRec>
double Krav(ODBCTableNo table, int32_t no, const TDateRec& date, int32_t TRec::*krav) {
    TRec rec;
    int32_t index = 0;
    if (RequiredBufferOf<TBuffer>(table, Figure).FindByKeyAt(&rec, index, no, date))
        return MissingFloat;
    return UndefIntToFloat(rec.*krav);
}

} // namespace

// Finds the store's row for the year by a scan from position 1, the first match deciding. The
// outputs can differ in success: a row whose manure type has no legal norm at the start of the
// harvest year sets lagerAarIndex but leaves lovGdnTypeIndex missing.
void LovGdnTypeIndex(int32_t lagerId, int32_t year, int32_t& lagerAarIndex, int32_t& lovGdnTypeIndex) {
    lagerAarIndex = lovGdnTypeIndex = MissingInt;
    auto& years = RequiredBufferOf<TDBBGdnLagerAar>(M_GDNLAGERAAR, Figure);
    for (int32_t i = 1; i <= years.RecCount(); ++i) {
        const auto* gla = static_cast<const fr::TRec_M_GDNLAGERAAR*>(years.GetRecPtr(i));
        if (gla->GLA_GDNLAGER_ID != lagerId || gla->GLA_HOSTAAR != year)
            continue;
        lagerAarIndex = i;
        fr::TRec_M_LOVGDNTYPE lgt;
        int32_t index = 0;
        if (!RequiredBufferOf<TDBBLovGdnType>(M_LOVGDNTYPE, Figure)
                 .FindByKeyAt(&lgt, index, gla->GLA_GDNTYPENORMNR, HostAarStart(year)))
            lovGdnTypeIndex = index;
        return;
    }
}

TntNKravPctPrLager::TntNKravPctPrLager(TKeyFigureEngine& engine, std::string name,
                                       TTransferKeyFigures& figures)
    : TNoegleTal(engine, std::move(name)), figures_(figures) {
    SubscribeStoreSources(*this);
    Subscribe(figures.ntTilledtPrLager());
    Subscribe(figures.ntOrgGdnPrLager());
}

std::array<double, 2> TntNKravPctPrLager::ValueFor(int32_t year, int32_t normYear, int32_t lagerId) {
    RecalculateIfNeeded(TStoreYearArgs{year, normYear, lagerId}, args_);
    return pct_;
}

// Before 1999 both percentages stay missing, 1999 to 2001 use the supply rule, and from 2002 the
// legal type chooses. Without a legal type both stay missing, even from 2003, because the zero is
// set inside that branch.
void TntNKravPctPrLager::Recalculate() {
    pct_ = {MissingFloat, MissingFloat};
    if (args_.Year >= 2002) {
        int32_t lagerAar = MissingInt, lovType = MissingInt;
        LovGdnTypeIndex(args_.LagerId, args_.Year, lagerAar, lovType);
        if (!IsMissingInt(lovType)) {
            fr::TRec_M_LOVGDNTYPE lgt;
            RequiredBufferOf<TDBBLovGdnType>(M_LOVGDNTYPE, Figure).Get(lovType, &lgt);
            // The manure type was looked up by the harvest year, but the requirement is taken at
            // the norm year, so one year can be computed with another year's norms.
            const TDateRec date = HostAarStart(args_.NormYear);
            if (lgt.LGT_TYPE == 1) {
                pct_[0] = Krav<TDBBLovKrav, fr::TRec_M_LOVKRAV>(M_LOVKRAV, lgt.LGT_LOVKRAVNR, date,
                                                                &fr::TRec_M_LOVKRAV::LVK_KRAV);
                pct_[1] = Krav<TDBBLovEftervirkKrav, fr::TRec_M_LOVEFTERVIRKKRAV>(
                    M_LOVEFTERVIRKKRAV, lgt.LGT_LOVEFTERVIRKKRAVNR, date,
                    &fr::TRec_M_LOVEFTERVIRKKRAV::LEK_KRAV);
            } else if (lgt.LGT_TYPE == 2) {
                // This fills both percentages; from 2003 the second is then overwritten with 0.
                SupplyRule();
            }
            // The after-effect requirement was abolished from harvest year 2003.
            if (args_.Year >= 2003)
                pct_[1] = 0;
        }
    } else if (args_.Year >= 1999) {
        SupplyRule();
    }
    TNoegleTal::Recalculate();
}

// Mixes the opening stock, carrying last year's average requirement, with this year's supplies.
// Example: stock 100 of last year's 400 gives r = 0.25, so a requirement of 1200 carries over 300.
// At 5 N per unit the stock holds 500 N. With 1500 N and a requirement of 900 supplied this year,
// the result is (300 + 900) / (500 + 1500) = 60 per cent.
void TntNKravPctPrLager::SupplyRule() {
    // The same day is both start and end, and with type 5 alone this picks out the opening stock.
    const TDateRec opening = SlutDato(args_.Year - 1);
    const TOrgGdnTotals stock = figures_.ntOrgGdnPrLager().Value(args_.Year, opening, opening, "",
                                                                 HaendTyper({5}), false, args_.LagerId);
    const double s0 = stock.Maengde;
    const TTilfoersel before =
        figures_.ntTilledtPrLager().Value(args_.Year - 1, 2, args_.NormYear, args_.LagerId);
    const double r = UndefDiv(s0, before.Maengde);
    const double a1 = UndefMul(before.NUdnKrav, r);
    const double a2 = UndefMul(before.NEftVirkKrav, r);
    const double s0n = UndefMul(s0, before.NPrEnhed);
    const TTilfoersel now = figures_.ntTilledtPrLager().Value(args_.Year, 2, args_.NormYear, args_.LagerId);
    const double n = UndefAdd(s0n, now.N);
    pct_[0] = UndefPct(UndefAdd(a1, now.NUdnKrav), n);
    pct_[1] = UndefPct(UndefAdd(a2, now.NEftVirkKrav), n);
}

TntNKravPrLagerAndenOrgGdn::TntNKravPrLagerAndenOrgGdn(TKeyFigureEngine& engine, std::string name,
                                                       TTransferKeyFigures& figures)
    : TNoegleTal(engine, std::move(name)), figures_(figures) {
    SubscribeStoreSources(*this);
}

std::array<int32_t, 3> TntNKravPrLagerAndenOrgGdn::ValueFor(int32_t year, int32_t normYear, int32_t lagerId) {
    if (year < 1999)
        throw EAssertionFailed("ntGdnLgr", "ntNKravPrLagerAndenOrgGdn gælder kun for høstår fra 1999");
    RecalculateIfNeeded(TStoreYearArgs{year, normYear, lagerId}, args_);
    return krav_;
}

// Takes the type 1 events of the whole harvest year and turns their percentages into amounts of N:
// 250 N at 60 per cent gives 150. The third element is the N itself, rounded in the same way.
void TntNKravPrLagerAndenOrgGdn::Recalculate() {
    const TOrgGdnTotals t =
        figures_.ntOrgGdnPrLager().Value(MissingInt, HostAarStart(args_.Year), SlutDato(args_.Year), "",
                                         HaendTyper({1}), false, args_.LagerId);
    krav_ = {WholeNumber(UndefPctOf(t.N, t.UdnKrav)), WholeNumber(UndefPctOf(t.N, t.EftVirkKrav)),
             WholeNumber(t.N)};
    TNoegleTal::Recalculate();
}

} // namespace kv
