// The manure effects of a field consumption: its event, the planned N utilisation and the factors
// of the year and the soil.
#include "fieldplan/keyfigures/mark_eff.h"

#include <algorithm>
#include <cmath>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv {

namespace {

fr::TRec_M_MARKFORBRUG Consumption(int32_t forbrugId, int32_t aar) {
    // The position is looked up within the records of aar, so an id that exists only in another
    // year raises EKvMissingData as well. Both figures read the consumption before they store
    // anything, and the failure leaves no entry behind.
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    const int32_t pos = YearPositionOfId(consumptions, forbrugId, aar);
    if (IsMissingInt(pos))
        throw EKvMissingData(
            Format(Translate("¤0 %0:sForbrug:%1:d kan ikke lokaliseres"), {"ntMarkEff: ", forbrugId}));
    fr::TRec_M_MARKFORBRUG mfb;
    consumptions.Get(pos, aar, &mfb);
    return mfb;
}

// The consumption's manure event under aar, aar + 1, aar - 1, aar + 2, aar - 2; false when none. A
// type reference that is no integer raises EConvertError.
bool FindGdnHaend(const fr::TRec_M_MARKFORBRUG& mfb, int32_t aar, fr::TRec_M_HUSDYRGDNHAEND& ghn) {
    const int32_t id = StrToInt(FieldText(mfb.MFB_FORBRUGSTYPEREF));
    auto& events = TableBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    // The asked year wins, and of two equally distant years the later one does. For 2003 the tries
    // are 2003, 2004, 2002, 2005, 2001.
    for (int32_t delta : {0, 1, -1, 2, -2}) {
        // The key is built anew for each try, as Find works on this same record and fills it on a
        // hit.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRGDNHAEND, &ghn);
        ghn.GHN_ID = id;
        ghn.GHN_AAR = aar + delta;
        int32_t index = 0;
        // Find answers false for a hit. After a failed search ghn holds just the last key tried,
        // and callers must not read amounts from it.
        if (!events.Find(&ghn, index))
            return true;
    }
    return false;
}

void LogNotFound(const TKeyFigureEngine& engine, const fr::TRec_M_MARKFORBRUG& mfb, int32_t aar) {
    engine.NoegletalLog(
        Format(Translate("¤0 CalcPlanlagtUdnytPct: HusdyrGdnHaend %0:s i år %1:s ikke fundet."),
               {FieldText(mfb.MFB_FORBRUGSTYPEREF), std::to_string(aar)}));
}

} // namespace

TntPlanlagtUdnytPct::TntPlanlagtUdnytPct(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKFORBRUG, M_HUSDYRGDNHAEND, M_STDAFGR})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

void TntPlanlagtUdnytPct::Recalculate() {
    // The entries go before the base class does its part, so the next Value call computes from the
    // changed sources.
    list_.clear();
    TNoegleTal::Recalculate();
}

double TntPlanlagtUdnytPct::Value(int32_t forbrugId, int32_t aar) {
    // The dirty check has to come before the search of the list, which could otherwise answer with
    // a figure from before the change.
    if (IsDirty())
        Recalculate();
    for (const TEntry& e : list_)
        if (e.ForbrugId == forbrugId)
            return e.Pct;
    const fr::TRec_M_MARKFORBRUG mfb = Consumption(forbrugId, aar);
    // The result stays missing unless the event, the crop, its standard crop and an N amount are
    // all found. A missing result is stored like any other, which keeps a consumption without an
    // event from being looked up and logged on each call.
    double pct = MissingFloat;
    fr::TRec_M_HUSDYRGDNHAEND ghn;
    if (!FindGdnHaend(mfb, aar, ghn)) {
        LogNotFound(Engine(), mfb, aar);
    } else {
        const int32_t mafPos = SkafMAFindex(forbrugId, MissingInt, aar);
        bool cropFound = true;
        // The two records are read just to learn whether they exist; none of their amounts enter
        // the result. EKvMissingData from either read means a missing percentage here and does not
        // reach the caller.
        try {
            fr::TRec_M_MARKAFGR maf;
            TableBuffer<TDBBMarkAfgr>(M_MARKAFGR).Get(mafPos, aar, &maf);
            fr::TRec_M_STDAFGR saf;
            TableBuffer<TDBBStdAfgr>(M_STDAFGR).FindNorm(FieldText(maf.MAF_STDAFGRREF),
                                                         HostAarStart(maf.MAF_HOSTAAR), &saf);
        } catch (const EKvMissingData&) {
            cropFound = false;
        }
        // The N amount is a floating-point number, hence the tolerance: anything closer to 0 than
        // 0.00001 counts as no N. The percentage itself is text on the event, so "60" becomes
        // 60.0.
        if (cropFound && std::fabs(ghn.GHN_N) >= 0.00001)
            pct = UndefIntToFloat(StrToIntOrMissing(FieldText(ghn.GHN_EXTRADATA).c_str()));
    }
    list_.push_back({pct, aar, forbrugId});
    StampAfterComputing();
    return pct;
}

TnxMarkforbrugInfo::TnxMarkforbrugInfo(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKFORBRUG, M_MARKFORBRUGSPAKKE, M_BEHANDLING, M_MARKAFGR, M_DELMARK, M_BONITET,
                          M_HUSDYRGDNHAEND})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

void TnxMarkforbrugInfo::Recalculate() {
    list_.clear();
    TNoegleTal::Recalculate();
}

// The record is returned by value, as a reference into list_ would not survive the list growing or
// being cleared. A held record keeps the MarkId it was computed with, whatever markId is passed
// later.
TMarkforbrugEffekt TnxMarkforbrugInfo::Info(int32_t markId, int32_t forbrugId, int32_t aar) {
    if (IsDirty())
        Recalculate();
    for (const TMarkforbrugEffekt& e : list_)
        if (e.ForbrugId == forbrugId)
            return e;
    // Compute runs before the list grows, so an exception from it leaves no half-filled record and
    // the next call tries again.
    list_.push_back(Compute(markId, forbrugId, aar));
    StampAfterComputing();
    return list_.back();
}

TMarkforbrugEffekt TnxMarkforbrugInfo::Compute(int32_t markId, int32_t forbrugId, int32_t aar) {
    TMarkforbrugEffekt r;
    r.Aar = aar;
    r.ForbrugId = forbrugId;
    const fr::TRec_M_MARKFORBRUG mfb = Consumption(forbrugId, aar);
    fr::TRec_M_MARKFORBRUGSPAKKE mfp;
    fr::TRec_M_BEHANDLING bhd;
    SkafMFPogBHD(forbrugId, MissingInt, aar, mfp, bhd);
    // Without a field id the path goes from the consumption to its crop, from there to the
    // sub-field and on to the field. The soil look-up below needs that id.
    if (IsMissingInt(markId)) {
        fr::TRec_M_MARKAFGR maf;
        TableBuffer<TDBBMarkAfgr>(M_MARKAFGR).Get(SkafMAFindex(forbrugId, MissingInt, aar), aar, &maf);
        fr::TRec_M_DELMARK dmk;
        TableBuffer<TDBBDelmark>(M_DELMARK).GetById(maf.MAF_DELMARK_ID, &dmk);
        markId = dmk.DMK_MARK_ID;
    }
    r.MarkId = markId;

    fr::TRec_M_BONITET bon;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_BONITET, &bon);
    bon.BON_MARK_ID = markId;
    SkafBonitet(bon, aar, TableBuffer<TDBBBonitet>(M_BONITET).FirstYear(), 1);
    // The autumn belongs to the calendar year before the harvest: for harvest year 2002 it runs
    // from 1 August to 31 December 2001, both days included.
    const TDateRec autumnFrom{static_cast<int16_t>(aar - 1), 8, 1};
    const TDateRec autumnTo{static_cast<int16_t>(aar - 1), 12, 31};
    double kFactor = aar >= 2000 ? 0.9 : 0.8;
    // This factor replaces the one chosen by year. On soil number 1, K of -800 on 10 ha gives 800
    // * 0.5 / 10 = 40 for a treatment on 31 December 2001, but 800 * 0.9 / 10 = 72 on 1 January
    // 2002.
    if (bon.BON_JB_NUMMER == 1 && DateInPeriod(bhd.BHD_DATO, autumnFrom, autumnTo))
        kFactor = 0.5;
    const double pFactor = aar >= 2002 ? 0.9 : 0.8;

    fr::TRec_M_HUSDYRGDNHAEND ghn;
    // A consumption without an event delivers 0 of everything, which is different from missing.
    // Returning here also skips the percentage figure, which would log the same event a second
    // time.
    if (!FindGdnHaend(mfb, aar, ghn)) {
        LogNotFound(Engine(), mfb, aar);
        r.NEff = r.PEff = r.KEff = r.MgEff = r.SEff = 0;
        r.NTotalPrHa = 0;
        return r;
    }
    // A treated area of 0 leaves every figure missing (a plain division would raise for the N
    // total).
    const double a = bhd.BHD_AREAL;
    // Event amounts are negative for manure that is spread, so the sign is turned to give a
    // positive effect: P of -200 with factor 0.9 on 10 ha gives 18.
    auto perHa = [a](double amount, double factor) {
        return UndefNeg(UndefDiv(UndefMul(amount, factor), a));
    };
    const double pct = Engine().ntPlanlagtUdnytPct().Value(forbrugId, aar);
    // The percentage is applied to a hundredth of the N: -1000 / 100 / 10 ha is -1, turned to 1,
    // times 60 gives 60. A missing percentage makes only this effect missing; the other nutrients
    // don't use it.
    r.NEff = UndefMul(pct, UndefNeg(UndefDiv(UndefDiv(ghn.GHN_N, 100), a)));
    r.PEff = perHa(ghn.GHN_P, pFactor);
    r.KEff = perHa(ghn.GHN_K, kFactor);
    r.MgEff = perHa(ghn.GHN_MG, 0.8);
    r.SEff = perHa(ghn.GHN_S, 1.0);
    // The total is the N before utilisation, so -1000 on 10 ha gives 100 whatever the percentage.
    r.NTotalPrHa = UndefRound(UndefNeg(UndefDiv(ghn.GHN_N, a)));
    return r;
}

TntMarkEff::TntMarkEff(TKeyFigureEngine& engine, std::string name) : TNoegleTal(engine, std::move(name)) {
    // This figure keeps no list of its own and therefore depends on the info figure instead of on
    // the buffers.
    Subscribe(engine.nxMarkforbrugInfo());
}

std::array<double, 5> TntMarkEff::Effekter(int32_t markId, int32_t forbrugId, int32_t aar) {
    const TMarkforbrugEffekt e = Engine().nxMarkforbrugInfo().Info(markId, forbrugId, aar);
    return {e.NEff, e.PEff, e.KEff, e.MgEff, e.SEff};
}

std::array<int32_t, 5> TntMarkEff::EffekterAfrundet(int32_t markId, int32_t forbrugId, int32_t aar) {
    // Rounding starts from the unrounded effects, so the stored figures keep their precision for
    // other callers.
    const std::array<double, 5> e = Effekter(markId, forbrugId, aar);
    std::array<int32_t, 5> out{};
    std::transform(e.begin(), e.end(), out.begin(), [](double v) { return UndefRound(v); });
    return out;
}

} // namespace kv
