// Summing the consumptions of field crops into costs, yield value and nutrients.
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_eff.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "fieldplan/keyfigures/priser.h"
#include "fieldplan/keyfigures/table_buffer.h"

namespace kv {

namespace {

// Books a cost as either registered or planned and in both cases in the total, so Total stays the
// sum of the other two.
void AddCost(TTreVaerdier& v, bool registreret, double c) {
    (registreret ? v.Registreret : v.Planlagt) += c;
    v.Total += c;
}

// Without a positive area all three values become missing, even those that were zero, so a crop
// without area can be told from a crop without costs.
void PerHa(TTreVaerdier& v, double areal) {
    if (areal > 0) {
        v.Planlagt /= areal;
        v.Registreret /= areal;
        v.Total /= areal;
    } else {
        v = {MissingFloat, MissingFloat, MissingFloat};
    }
}

// Each multiple of 5 has one bit in the mask: type 5 is bit 0, type 40 is bit 7 and type 160 is
// bit 31. The range tests come first and keep the shift count within 0 to 31; a type such as 42 is
// in no mask.
bool InTypes(int32_t type, int32_t mask) {
    return type > 0 && type % 5 == 0 && type <= 160 && ((mask >> (type / 5 - 1)) & 1) != 0;
}

} // namespace

// Sums whole amounts over the crops first, then finds the area and divides last, since the area is
// not known until every crop has been read. An exception that escapes leaves rec half filled, so
// the caller must not keep it.
void BeregnDyrkMarkAfgr(TKeyFigureEngine& engine, const std::vector<int32_t>& ids, TDyrkMarkAfgrInfo& rec) {
    const int32_t y = rec.Aar;
    const int32_t mafId = rec.MafId;
    // rec carries the input as well as the result: year and crop id are saved before this reset,
    // which puts the sums at zero and the prognosis at missing.
    rec = TDyrkMarkAfgrInfo{};
    rec.MafId = mafId;
    rec.Aar = y;
    const TDateRec d = HostAarStart(y);
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& subFieldYears = TableBuffer<TDBBDelmarkAar>(M_DELMARKAAR);
    std::vector<int32_t> subFields;
    for (int32_t id : ids) {
        std::vector<int32_t> list;
        // Every bit, so that a type the table does not know is reported rather than passed over.
        SkafMFBListe(id, MissingInt, -1, y, list);
        const int32_t mafPos = YearPositionOfId(crops, id, y);
        fr::TRec_M_MARKAFGR maf;
        crops.Get(mafPos, y, &maf);
        // Two crops on the same sub-field enter it once, otherwise its hectares would count twice
        // in the divisor.
        if (std::find(subFields.begin(), subFields.end(), maf.MAF_DELMARK_ID) == subFields.end())
            subFields.push_back(maf.MAF_DELMARK_ID);
        for (int32_t c : list) {
            fr::TRec_M_MARKFORBRUG mfb;
            consumptions.Get(c, y, &mfb);
            fr::TRec_M_MARKFORBRUGSPAKKE mfp;
            fr::TRec_M_BEHANDLING bhd;
            SkafMFPogBHD(mfb.MFB_ID, c, y, mfp, bhd);
            const int32_t t = mfp.MFP_FORBRUGSTYPENR;
            // Resolved before anything is booked, so an unknown type throws here even when the
            // consumption belongs to a machine package and the position is not used.
            const int32_t position = ForbrugsTypeNrToEnum(t);
            const double a = bhd.BHD_AREAL;
            const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
            const bool maskinpakke = IsJa(mfp.MFP_MASKINPAKKE[0]);
            double amount = mfb.MFB_MAENGDE;
            // The norm is fetched into the local amount; the stored record is not written back.
            // Type 20 also hands over the crop's own standard crop reference.
            if (IsNormFloat(amount))
                SkafNormData(engine, 30, amount, maskinpakke, t, d, mfb.MFB_FORBRUGSSPEC, ref,
                             t == 20 ? FieldText(maf.MAF_STDAFGRREF) : std::string());
            double cost = 0;
            if (InTypes(t, MaskArbejdsTyper)) {
                // Work is priced by time, not by amount and area: 25000 an hour for 2 hours gives
                // 50000, and divided by 100 that is 500. A missing price or time counts as no
                // cost.
                const double c2 = UndefDivInts(UndefMulIntRound(mfb.MFB_TIMEPRIS, mfb.MFB_TID), 100);
                cost = IsMissingFloat(c2) ? 0 : c2;
            } else {
                int32_t price = mfb.MFB_PRISPRENHED;
                if (IsNormInt(price)) {
                    char niveau = ' ';
                    SkafPris(engine, NormEnv().UserLevel, price, niveau, ref, mfb.MFB_FORBRUGSSPEC, d, t,
                             mafPos, y);
                }
                // The amount is per hectare, hence the factor a: 100 units on 10 ha at a price of
                // 200 give 100 * 10 * 200 / 100 = 2000. A missing amount or price leaves the cost
                // at 0.
                if (!IsMissingFloat(amount) && !IsMissingInt(price))
                    cost = amount * a * price / 100;
            }
            const bool registreret = IsJa(bhd.BHD_REGISTRERET[0]);
            // This flag keeps the cost out of the machine and type sums only; the nutrients and
            // the yield value below are still counted.
            if (!IsJa(bhd.BHD_OMKTILMARKBRUG[0])) {
                if (maskinpakke) {
                    // In a machine package, types outside the machine mask keep station at false
                    // and land among the costs of own machines.
                    bool station = false;
                    bool known = true;
                    if (InTypes(t, MaskMaskinTyper)) {
                        try {
                            fr::TRec_M_MASKINER mas;
                            TableBuffer<TDBBMaskiner>(M_MASKINER).FindNorm(ref, d, &mas);
                            station = IsJa(mas.MAS_MASKINSTATION[0]);
                        } catch (const EKvMissingData&) {
                            // Without its machine norm the cost cannot be placed as own or
                            // station, so it is left out of both sums and the calculation goes on.
                            known = false;
                        }
                    }
                    if (known)
                        AddCost(station ? rec.MaskinOmkStation : rec.MaskinOmkEgen, registreret, cost);
                } else {
                    AddCost(rec.OmkPrType[static_cast<size_t>(position)], registreret, cost);
                }
            }
            if (t == 40) {
                // The effects are per hectare and are scaled up by the treated area, so 60 on 10
                // ha adds 600 kg.
                const std::array<int32_t, 5> eff =
                    engine.ntMarkEff().EffekterAfrundet(MissingInt, mfb.MFB_ID, y);
                for (size_t k = 0; k < 5; ++k)
                    rec.NaeringHusdyrGdn[k] =
                        UndefAddInt(rec.NaeringHusdyrGdn[k], UndefMulIntRound(eff[k], a));
            } else if (t == 30) {
                fr::TRec_M_HANDGDN hag;
                TableBuffer<TDBBHandGdn>(M_HANDGDN).FindNorm(ref, d, &hag);
                // The unit on the consumption takes precedence over the unit of the fertiliser
                // norm.
                const int32_t unit = IsMissingInt(mfb.MFB_ENH_ID) ? hag.HAG_ENHED_ID : mfb.MFB_ENH_ID;
                // Contents are percentages, so the division by 100 is done once here: 100 kg per
                // ha on 10 ha gives q = 10, and 21 percent N then adds 210 kg.
                const double q = UndefDiv(
                    UndefMul(a, UndefMul(amount, EnhedsFaktor(engine, "BeregnDyrkMarkAfgr", unit, 1))), 100);
                const double pct[5] = {hag.HAG_N_INDHOLD, hag.HAG_P_INDHOLD, hag.HAG_K_INDHOLD,
                                       hag.HAG_MG_INDHOLD, hag.HAG_S_INDHOLD};
                for (size_t k = 0; k < 5; ++k)
                    if (pct[k] > 0)
                        rec.NaeringHandelsGdn[k] =
                            UndefAddInt(rec.NaeringHandelsGdn[k], UndefRound(UndefMul(q, pct[k])));
            } else if (t == 100) {
                fr::TRec_M_UDBTYPE udb;
                int32_t index = 0;
                // The find calls return true when nothing was found, so this branch runs on a hit.
                if (!TableBuffer<TDBBUdbType>(M_UDBTYPE).FindByNormNo(&udb, index, mfb.MFB_FORBRUGSSPEC, d)) {
                    const char b =
                        static_cast<char>(std::toupper(static_cast<unsigned char>(udb.UDB_BEHANDLING[0])));
                    // The cost of such a yield is booked here in addition to any sum it entered
                    // above.
                    if (b == 'F' || b == 'J')
                        AddCost(rec.UdbytteVaerdi, registreret, cost);
                }
            }
        }
    }
    // Still kilograms at this point; the division further down turns only this total into
    // kilograms per hectare.
    for (size_t k = 0; k < 5; ++k)
        rec.NaeringTotal[k] = rec.NaeringHusdyrGdn[k] + rec.NaeringHandelsGdn[k];
    for (int32_t s : subFields) {
        fr::TRec_M_DELMARKAAR dma{};
        dma.DMA_DELMARK_ID = s;
        dma.DMA_HOSTAAR = y;
        int32_t index = 0;
        // A sub-field without a record for the year adds no hectares. If none has one, Areal stays
        // 0 and the per-hectare values become missing.
        if (!subFieldYears.Find(&dma, index))
            UndefInc(rec.Areal, dma.DMA_AREAL);
    }
    PerHa(rec.UdbytteVaerdi, rec.Areal);
    PerHa(rec.MaskinOmkEgen, rec.Areal);
    PerHa(rec.MaskinOmkStation, rec.Areal);
    for (TTreVaerdier& v : rec.OmkPrType)
        PerHa(v, rec.Areal);
    // Rounded after the division: 600 kg from manure and 210 kg from fertiliser on 10 ha give 810
    // / 10 = 81.
    for (int32_t& n : rec.NaeringTotal)
        n = rec.Areal > 0 ? UndefRound(n / rec.Areal) : MissingInt;

    if (ids.size() == 1 && engine.ntPrognoseBetingelser().Value(ids[0], y)) {
        // The try block covers the prognosis alone, so missing data here does not discard the sums
        // already made.
        try {
            int32_t pos = 0;
            fr::TRec_M_MARKAFGR maf;
            pos = YearPositionOfId(crops, ids[0], y);
            crops.Get(pos, y, &maf);
            const int32_t g = engine.ntJBGruppeProg().Value(maf.MAF_DELMARK_ID, y);
            const int32_t area = engine.ntEjendomOmraade().Value(y).StdOmraade.SOM_PROG_OMRAADE;
            bool found = false;
            fr::TRec_M_PROGNOSE_N_MIN pnm;
            TableBuffer<TDBBPrognose_N_Min>(M_PROGNOSE_N_MIN).FindValue(area, g, d, found, &pnm);
            // The norm's minimum is stored with its sign turned: 45 becomes -45.
            if (found)
                rec.NPrognose = UndefNeg(UndefIntToFloat(pnm.PNM_PROG_N_MIN)); // an empty norm gives no prognosis
        } catch (const EKvMissingData&) {
            // No prognosis: NPrognose stays missing.
        }
    }
}

// A change in a subscribed source makes this figure dirty, and the next Info then drops every held
// record.
TnxDyrkMarkAfgr::TnxDyrkMarkAfgr(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    Subscribe(engine.ntGridNr());
    for (ODBCTableNo t :
         {M_MARKFORBRUG, M_BEHANDLING, M_MARKAFGR, M_DELMARKAAR, M_MASKINER, M_HUSDYRGDNHAEND})
        Subscribe(TableBuffer<TKvBuffer>(t));
}

// Computes no crop record; it empties the list, and Info fills it again crop by crop.
void TnxDyrkMarkAfgr::Recalculate() {
    list_.Clear();
    // A source figure never asked for stays dirty, and this figure with it: its records would
    // be computed anew at every request. Without a municipality the grid element stays unknown.
    try {
        Engine().ntGridNr().Value(Engine().Host().Aar());
    } catch (const EKvFatalErr&) {
    }
    TNoegleTal::Recalculate();
}

// The dirty test must come before the search, or an outdated record could be returned. The
// reference points into list_, which the next Recalculate clears, so copy what must outlive a
// change.
const TDyrkMarkAfgrInfo& TnxDyrkMarkAfgr::Info(int32_t mafId) {
    if (IsDirty())
        Recalculate();
    const int32_t aar = Engine().Host().Aar();
    if (const TDyrkMarkAfgrInfo* held = list_.Find({mafId, aar}))
        return *held;
    TDyrkMarkAfgrInfo rec;
    rec.MafId = mafId;
    rec.Aar = aar;
    BeregnDyrkMarkAfgr(Engine(), {mafId}, rec);
    // Reached only when the computation did not throw, so a failed crop is not held and throws
    // again at the next request.
    const TDyrkMarkAfgrInfo& added = list_.Add({mafId, aar}, rec);
    StampAfterComputing();
    return added;
}

int32_t TnxDyrkMarkAfgr::NPrognose(int32_t mafId) {
    return UndefRound(Info(mafId).NPrognose);
}

// Goes through the shared record, so asking for costs and prognosis of the same crop computes it
// once.
int32_t TntPrognosePrMarkAfgr::Value(int32_t mafId) {
    return Engine().nxDyrkMarkAfgr().NPrognose(mafId);
}

TntGridNr::TntGridNr(TKeyFigureEngine& engine, std::string name)
    : TNoegleTalInteger(engine, std::move(name)) {
    Subscribe(TableBuffer<TKvBuffer>(M_STDKOMMUNE));
    Subscribe(TableBuffer<TKvBuffer>(M_EJENDOMINFO));
}

int32_t TntGridNr::Value(int32_t year) {
    // A repeated request for the last year ends here, without setting KommuneGridElement again.
    if (!IsDirty() && year == FKey)
        return FValue;
    answers_.Answer(
        *this, year,
        [&](int32_t kept) {
            // Key and value must change together, because the shortcut above trusts FValue
            // whenever FKey matches.
            FKey = year;
            FValue = kept;
            // The computation sets the global; a kept answer sets it again.
            Engine().KommuneGridElement = FValue;
        },
        [&] {
            RecalculateForKey(year, FKey);
            return FValue;
        });
    return FValue;
}

// Takes its year from FKey, which therefore has to be set before the call.
void TntGridNr::Recalculate() {
    FValue = SkafKommune(Engine(), FKey).GridElement;
    TNoegleTal::Recalculate();
}

} // namespace kv
