// Summing treatment indexes per crop and over the property.
#include "fieldplan/transferfigures/be_index.h"

#include <map>
#include <set>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

constexpr const char* Figure = "ntBeIndex";
// Consumption types 50, 60, 70 and 80.
constexpr int32_t PesticideMask = ForbrugsTypeMask({50, 60, 70, 80});
constexpr int32_t FlyvehavreProblem = 995;
constexpr int32_t KvikDoseringstype = 5;

std::string S(int32_t v) {
    return std::to_string(v);
}

// Alle takes each treatment. Registrerede takes those marked as registered, and any other filter
// value takes those that are not.
bool Counts(TBehandlingsFilter filter, const fr::TRec_M_BEHANDLING& bhd) {
    const bool registered = IsJaArr(bhd.BHD_REGISTRERET);
    return filter == TBehandlingsFilter::Alle || (filter == TBehandlingsFilter::Registrerede) == registered;
}

// The sub-field's field year of year, or the nearest earlier one.
fr::TRec_M_MARKAAR FieldYearOf(int32_t delmarkId, int32_t year) {
    // Goes from the sub-field to its field, then lets SkafMarkAar search within the years down to
    // the buffer's first one.
    fr::TRec_M_DELMARK dmk{};
    dmk.DMK_ID = delmarkId;
    int32_t index = 0;
    // Find answers true when there is no such record. The exception ends the calculation of the
    // caller; TntBeIndexEjendom::Compute does not catch it.
    if (RequiredBufferOf<TDBBDelmark>(M_DELMARK, Figure).Find(&dmk, index))
        throw EKvMissingData("Delmark " + S(delmarkId) + " findes ikke");
    fr::TRec_M_MARKAAR maa;
    SkafMarkAar(maa, dmk.DMK_MARK_ID, year, RequiredBufferOf<TDBBMarkAar>(M_MARKAAR, Figure).FirstYear());
    return maa;
}

// Gives the figures a fixed order, so loops can clear them or pair those of two results by number.
// Index 0 is the total. ComponentCount must follow the length of this array, as the index is not
// checked.
double* Components(TntBeIndexAfgrResult& r, int i) {
    double* all[] = {&r.BITotal,     &r.BIUkrudt, &r.BISkadedyr,  &r.BISygdomme,
                     &r.BIVaekstreg, &r.BIKvik,   &r.BIFlyvehavre};
    return all[i];
}
constexpr int ComponentCount = 7;

// BIKvik and BIFlyvehavre stay outside the total: with 1.0 for weeds, 0.5 for diseases, 0.3 in
// BIKvik and 0 elsewhere, it is 1.5.
void Total(TntBeIndexAfgrResult& r) {
    r.BITotal = UndefAdd(UndefAdd(UndefAdd(r.BIUkrudt, r.BISkadedyr), r.BISygdomme), r.BIVaekstreg);
}

} // namespace

// Pairs each problem reference of the package with its position in the year, running from the last
// position to the first.
std::vector<std::pair<std::string, int32_t>> SkafProblemListe(int32_t pakkeId, int32_t year) {
    auto& problems = RequiredBufferOf<TDBBProblem>(M_PROBLEM, Figure);
    std::vector<std::pair<std::string, int32_t>> list;
    for (int32_t i = problems.RecCountForYear(year); i >= 1; --i) {
        fr::TRec_M_PROBLEM prb;
        problems.Get(i, year, &prb);
        if (prb.PRB_FORBRUGSPAKKE_ID == pakkeId && prb.PRB_HOSTAAR == year)
            list.emplace_back(FieldText(prb.PRB_PROBLEMTYPEREF), i);
    }
    return list;
}

TntBeIndexMarkAfgr::TntBeIndexMarkAfgr(TKeyFigureEngine& engine, std::string name,
                                       TTransferKeyFigures& figures)
    : TNoegleTal(engine, std::move(name)), figures_(figures) {
    // These are the sources of the product index, the sub-field's area and the field's status that
    // Compute uses.
    Subscribe(figures.ntBeIndexMiddel());
    Subscribe(RequiredBufferOf<TKvBuffer>(M_DELMARKAAR, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKAAR, Figure));
}

TntBeIndexAfgrResult TntBeIndexMarkAfgr::Value(int32_t mafId, TBehandlingsFilter filter, int32_t year) {
    RecalculateIfNeeded(TArgs{mafId, filter, year}, args_);
    return result_;
}

void TntBeIndexMarkAfgr::Recalculate() {
    // Cleared first because Compute has several early exits, and figures of the previously asked
    // crop would otherwise remain. The total is formed afterwards whichever way Compute ended.
    result_ = {};
    if (args_.Year > 0)
        Compute();
    Total(result_);
    TNoegleTal::Recalculate();
}

// Adds each counted consumption to one component as treated area divided by sub-field area, times
// the product's index. Input comes from args_ and the outcome is left in result_, so it must run
// through Recalculate.
void TntBeIndexMarkAfgr::Compute() {
    const int32_t y = args_.Year;
    const TDateRec h = HostAarStart(y);
    auto& crops = RequiredBufferOf<TDBBMarkAfgr>(M_MARKAFGR, Figure);
    const int32_t mafPos = YearPositionOfId(crops, args_.MafId, y);
    if (IsMissingInt(mafPos)) {
        Log(Format(Translate("¤0 MarkAfgrøde %0:s Høstår %1:s findes ikke!"), {S(args_.MafId), S(y)}));
        return;
    }
    fr::TRec_M_MARKAFGR maf;
    crops.Get(mafPos, y, &maf);
    try {
        fr::TRec_M_STDAFGR saf;
        RequiredBufferOf<TDBBStdAfgr>(M_STDAFGR, Figure).FindNorm(FieldText(maf.MAF_STDAFGRREF), h, &saf);
        const int32_t dmaPos = crops.GetFather(crops.FatherRef(), mafPos, y);
        if (IsMissingInt(dmaPos)) {
            Log(Format(Translate("¤0 DelMark(år) ID %0:s Høstår %1:s findes ikke!"),
                       {S(maf.MAF_DELMARK_ID), S(y)}));
            return;
        }
        fr::TRec_M_DELMARKAAR dma;
        RequiredBufferOf<TDBBDelmarkAar>(M_DELMARKAAR, Figure).Get(dmaPos, y, &dma);
        // Leaves before name and area are set; TntBeIndexEjendom::Compute applies the same status
        // test to the sub-field.
        if (FieldYearOf(maf.MAF_DELMARK_ID, y).MAA_STATUS == 3)
            return;
        result_.AfgrNavn = FieldText(saf.SAF_SOGETEKST);
        fr::TRec_M_PCPAFGR pcp{};
        pcp.PCP_ID = saf.SAF_PCPAFGR_ID;
        int32_t index = 0;
        // A crop whose PCP record is missing or not marked for calculation keeps its name but gets
        // no area or components.
        if (RequiredBufferOf<TDBBPCPAfgr>(M_PCPAFGR, Figure).Find(&pcp, index) || !IsJaArr(pcp.PCP_BEREGNBI))
            return;
        // From here the crop counts, so one without any treatment shows 0 in each component.
        for (int i = 0; i < ComponentCount; ++i)
            *Components(result_, i) = 0;
        result_.Areal = dma.DMA_AREAL;

        std::vector<int32_t> consumptions;
        SkafMFBListe(args_.MafId, mafPos, PesticideMask, y, consumptions);
        auto& mfbBuffer = RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, Figure);
        auto& products = RequiredBufferOf<TDBBMiddelHandNavn>(M_MIDDELHANDNAVN, Figure);
        TntBeIndexMiddel& product = figures_.ntBeIndexMiddel();
        for (int32_t pos : consumptions) {
            fr::TRec_M_MARKFORBRUG mfb;
            mfbBuffer.Get(pos, y, &mfb);
            fr::TRec_M_MARKFORBRUGSPAKKE mfp;
            fr::TRec_M_BEHANDLING bhd;
            // The package supplies the type number that picks the component; the treatment
            // supplies the area and the registered mark.
            SkafMFPogBHD(mfb.MFB_ID, pos, y, mfp, bhd);
            if (!Counts(args_.Filter, bhd))
                continue;
            const double bi = product.Value(mfb.MFB_ID, args_.Filter, y);
            if (IsMissingFloat(bi))
                continue;
            // 4 ha treated on a 10 ha sub-field with a product index of 1.5 gives 0.4 * 1.5 = 0.6.
            const double share = UndefMul(UndefDiv(bhd.BHD_AREAL, result_.Areal), bi);
            double* component = nullptr;
            switch (mfp.MFP_FORBRUGSTYPENR) {
            case 50: {
                component = &result_.BIUkrudt;
                // One matching problem among those of the package is enough to move the whole
                // share out of BIUkrudt.
                for (const auto& [ref, at] : SkafProblemListe(mfb.MFB_FORBRUGSPAKKE_ID, y))
                    if (TNormRef(ref).NormNr == FlyvehavreProblem)
                        component = &result_.BIFlyvehavre;
                // The problem outranks the product: the dosage type is looked up only when no such
                // problem was found.
                if (component == &result_.BIUkrudt) {
                    // Has its own try because an exception leaving the loop would drop the crop's
                    // remaining consumptions.
                    try {
                        fr::TRec_M_MIDDELHANDNAVN mhn;
                        products.FindNorm(FieldText(mfb.MFB_FORBRUGSTYPEREF), h, &mhn);
                        if (mhn.MHN_DOSERINGSTYPE == KvikDoseringstype)
                            component = &result_.BIKvik;
                    } catch (const EKvMissingData&) {
                        // A product without a norm counts as an ordinary herbicide.
                    }
                }
                break;
            }
            case 60:
                component = &result_.BISkadedyr;
                break;
            case 70:
                component = &result_.BISygdomme;
                break;
            case 80:
                component = &result_.BIVaekstreg;
                break;
            default:
                break;
            }
            if (component != nullptr)
                *component = UndefAdd(*component, share);
        }
    } catch (const Exception&) {
        // The same line is logged for whatever exception ended the work, with the harvest year's
        // start date used in the norm lookups. Shares added before it stay in result_.
        Log(Format(Translate("¤0 MarkAfgr %0:s: StdAfgr \"%1:s\" Dato %2:s-%3:s-%4:s ikke fundet!"),
                   {S(args_.MafId), FieldText(maf.MAF_STDAFGRREF), S(h.day), S(h.month), S(h.year)}));
    }
}

// The name passed in is ignored; this figure has a fixed one.
TntBeIndexEjendom::TntBeIndexEjendom(TKeyFigureEngine& engine, std::string, TTransferKeyFigures& figures)
    : TNoegleTal(engine, "ntBeIndexEjendom"), figures_(figures) {
    Subscribe(figures.ntBeIndexMarkAfgr());
}

TntBeIndexAfgrResult TntBeIndexEjendom::Value(TBehandlingsFilter filter, int32_t year) {
    RecalculateIfNeeded(TArgs{filter, year}, args_);
    return result_;
}

// Total is not called here, since Compute averages the crops' totals along with the other
// components.
void TntBeIndexEjendom::Recalculate() {
    result_ = {};
    result_.AfgrNavn = "Ejendom";
    if (args_.Year > 0)
        Compute();
    TNoegleTal::Recalculate();
}

// Forms an average weighted by area: 10 ha at 1.2 and 30 ha at 0.8 give (12 + 24) / 40 = 0.9. The
// Areal returned is the sum of the areas that counted.
void TntBeIndexEjendom::Compute() {
    const int32_t y = args_.Year;
    struct TDelmarkRec {
        int32_t Status;
        double Areal;
    };
    // Keeps status and area per sub-field, so further crops on the same one skip the lookups.
    std::map<int32_t, TDelmarkRec> delmarks;
    // Kept apart from delmarks, which also holds sub-fields that are left out and whose area must
    // not enter the divisor.
    std::set<int32_t> counted;
    auto& crops = RequiredBufferOf<TDBBMarkAfgr>(M_MARKAFGR, Figure);
    auto& subFieldYears = RequiredBufferOf<TDBBDelmarkAar>(M_DELMARKAAR, Figure);
    TntBeIndexMarkAfgr& cropFigure = figures_.ntBeIndexMarkAfgr();
    const int32_t n = crops.RecCountForYear(y);
    for (int32_t pos = 1; pos <= n; ++pos) {
        fr::TRec_M_MARKAFGR maf;
        crops.Get(pos, y, &maf);
        auto it = delmarks.find(maf.MAF_DELMARK_ID);
        if (it == delmarks.end()) {
            const int32_t dmaPos = crops.GetFather(crops.FatherRef(), pos, y);
            if (IsMissingInt(dmaPos)) {
                Log(Format(Translate("¤0 DelMark(år) ID %0:s Høstår %1:s findes ikke!"),
                           {S(maf.MAF_DELMARK_ID), S(y)}));
                // Nothing is stored for this sub-field, so each of its crops tries the lookup
                // again and logs its own line.
                continue;
            }
            fr::TRec_M_DELMARKAAR dma;
            subFieldYears.Get(dmaPos, y, &dma);
            it = delmarks
                     .emplace(maf.MAF_DELMARK_ID,
                              TDelmarkRec{FieldYearOf(maf.MAF_DELMARK_ID, y).MAA_STATUS, dma.DMA_AREAL})
                     .first;
        }
        if (it->second.Status == 3)
            continue;
        TntBeIndexAfgrResult r = cropFigure.Value(maf.MAF_ID, args_.Filter, y);
        // Skipped before the area is counted, so a crop without a figure does not pull the average
        // down.
        if (IsMissingFloat(r.Areal))
            continue;
        for (int i = 0; i < ComponentCount; ++i)
            *Components(result_, i) =
                UndefAdd(*Components(result_, i), UndefMul(*Components(r, i), it->second.Areal));
        // Two crops on one 10 ha sub-field with 1.0 and 0.5 add 10 and 5 to the sum but 10 ha once
        // to the area, giving 1.5: their indexes add up.
        if (counted.insert(maf.MAF_DELMARK_ID).second)
            result_.Areal = UndefAdd(result_.Areal, it->second.Areal);
    }
    // Division has to wait until all areas are summed. The total is divided like its parts, so it
    // still matches their sum.
    for (int i = 0; i < ComponentCount; ++i)
        *Components(result_, i) = UndefDiv(*Components(result_, i), result_.Areal);
}

} // namespace kv
