// A crop's yields, nutrient norm and removal rows from the field database's harvest consumptions.
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/n_norm_regler.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "fieldplan/ravn/crop_yields.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

double IntToReal(int32_t i) {
    return UndefIntToFloat(i);
}

// The NULL-aware sum of integer terms: NULL only when every term is.
int32_t SumPresent(std::initializer_list<int32_t> terms) {
    // Starting at MissingInt rather than 0 keeps a list of only missing terms missing; from 0 it
    // would come out as a real zero.
    int32_t sum = MissingInt;
    for (int32_t t : terms)
        sum = UndefAddInt(sum, t);
    return sum;
}

} // namespace

// Asks the sub-field's crop history for the crop before the given year and returns the N crop type
// of its standard crop. The two results are separate: known says whether the history names a
// previous crop at all, while the returned type can still be MissingInt when known is true.
int32_t TRavnConversion::PreviousNCropType(int32_t delmarkId, int32_t year, bool& known) {
    TMarkHistorikAfgr previous;
    SkafMarkHistorikAfgr(delmarkId, year, previous);
    // A MafId of zero counts as no crop, just like a missing one. A standard crop reference alone
    // is enough, and then the else branch below looks it up directly.
    known = (!IsMissingInt(previous.MafId) && previous.MafId > 0) || !previous.StdAfgrRef.empty();
    if (!known)
        return MissingInt;
    try {
        auto& stdCrops = FieldBuffer<TDBBStdAfgr>(M_STDAFGR);
        auto stdCrop = NullRecord<fr::TRec_M_STDAFGR>(M_STDAFGR);
        // One year earlier than the norm date ConvertCropYields uses, because the crop sought
        // belongs to the year before. For year 2003 this passes 2001, where the current crop's
        // norms use 2002.
        const TDateRec date = NormDateToDate(801, year - 2);
        if (!IsMissingInt(previous.MafId) && previous.MafId > 0) {
            auto crop = NullRecord<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
            // The previous crop is read under ForfrugtDelmarkId, the id the history gives, which
            // need not equal delmarkId.
            FieldBuffer<TDBBMarkAfgr>(M_MARKAFGR)
                .GetByDelmark(previous.ForfrugtDelmarkId, 1, year - 1, &crop);
            stdCrops.FindNorm(FieldText(crop.MAF_STDAFGRREF), date, &stdCrop);
        } else {
            stdCrops.FindNorm(previous.StdAfgrRef, date, &stdCrop);
        }
        return stdCrop.SAF_N_AFGR_TYPE_ID;
    } catch (const EKvMissingData&) {
        // A failed lookup leaves known true, so CropNormRow still goes on to the norm lookup, with
        // a missing type for this crop.
        return MissingInt;
    } catch (const EKvFatalErr&) {
        return MissingInt;
    }
}

// Builds the norm row for one crop and returns it without inserting it; the caller does that. The
// norm figures come first and depend on a known previous crop, then the crop's own figures are
// copied whatever the outcome, and last DANRM_PLD is passed through NormerPld.
fr::TRec_AAD_NORMER TRavnConversion::CropNormRow(const fr::TRec_M_MARKAFGR& crop,
                                                 const fr::TRec_M_STDAFGR& stdCrop, int32_t kind,
                                                 int32_t udbId) {
    TKeyFigureEngine& engine = *KeyFigures;
    const int32_t year = Context.HostAar;
    auto row = NullRecord<fr::TRec_AAD_NORMER>(AAD_NORMER);
    row.DANRM_MRKID = Context.CurrentSubField.MrkID;
    row.DANRM_UDBID = udbId;
    // Preset so that each way out of the nested lookups below leaves a valid missing value. The
    // four DANRM_MST columns are not assigned again here and keep it.
    row.DANRM_PLD = row.DANRM_MST = row.DANRM_MST_EFTERV = row.DANRM_MST_GEO_KORR =
        row.DANRM_MST_FORFRUGTKORR = row.DANRM_NORMUDB = row.DANRM_PBEHOV = row.DANRM_KBEHOV =
            RavnMissingReal;
    row.DANRM_PLDAFGRGRP = RavnMissing;

    bool previousKnown = false;
    const int32_t previous1 = PreviousNCropType(crop.MAF_DELMARK_ID, year, previousKnown);
    if (previousKnown) {
        // Only the nearest previous crop decides whether a norm is sought. When the one before it
        // is unknown, previous2 is simply MissingInt.
        bool ignored = false;
        // Moves the same lookup one year back: for 2003, previous1 asks for the crop before 2003
        // and previous2 for the crop before 2002.
        const int32_t previous2 = PreviousNCropType(crop.MAF_DELMARK_ID, year - 1, ignored);
        const int32_t soilGroup =
            engine.ntJBGruppe_MaxN().Value(crop.MAF_DELMARK_ID, stdCrop.SAF_N_AFGR_TYPE_ID, year);
        int32_t line = MissingInt;
        int32_t norm = MissingInt;
        // On success this fills both line and norm. The norm goes straight into the row, while
        // line selects the rule read next.
        if (UdbytteNorm(engine, year, soilGroup, previous1, previous2, stdCrop.SAF_PLD_AFGRNR, line, norm)) {
            row.DANRM_PLD = RealToRavn(IntToReal(norm));
            const fr::TRec_M_PLDBEKENDTGORELSE rule =
                SkafPLDBekendtgorelse(engine, line, NormDateToDate(801, year - 1), soilGroup);
            // Without a rule the yield, P, K and crop group columns stay missing, but the
            // DANRM_PLD set above remains.
            if (!IsMissingInt(rule.BKG_NORMNR)) {
                row.DANRM_NORMUDB = RealToRavn(rule.BKG_UDB);
                row.DANRM_PBEHOV = RealToRavn(IntToReal(rule.BKG_P_BEHOV));
                row.DANRM_KBEHOV = RealToRavn(IntToReal(rule.BKG_K_BEHOV));
                row.DANRM_PLDAFGRGRP = IntToRavn(rule.BKG_DOK_GRP_NR);
            }
        }
    }
    row.DANRM_KORRN_BEHOV = RealToRavn(IntToReal(crop.MAF_KORN_BEHOV));
    // The WMT figure wins when present, and the plain one is used only when it is missing.
    // DANRM_UDB_KORR below chooses in the same way.
    row.DANRM_BERN_BEHOV = RealToRavn(
        IntToReal(IsMissingInt(crop.MAF_WMT_BERN_BEHOV) ? crop.MAF_BERN_BEHOV : crop.MAF_WMT_BERN_BEHOV));
    row.DANRM_UDB_KORR = RealToRavn(
        IntToReal(IsMissingInt(crop.MAF_WMT_UDBKORRN) ? crop.MAF_UDBKORRN : crop.MAF_WMT_UDBKORRN));
    row.DANRM_WMT_EFTERV = RealToRavn(IntToReal(crop.MAF_WMT_EFTERV));
    row.DANRM_MODEL_EFTERV =
        RealToRavn(IntToReal(SumPresent({crop.MAF_UDNMGDVI, crop.MAF_EXTRA_NMIN, crop.MAF_UDNMGDSOM})));
    row.DANRM_N_PROGNOSE = RealToRavn(IntToReal(engine.ntPrognosePrMarkAfgr().Value(crop.MAF_ID)));
    // The municipality also sets the climate region GeoNMin reads.
    SkafKommune(engine, year);
    row.DANRM_GEO_KORR = RealToRavn(GeoNMin(engine, crop.MAF_DELMARK_ID, year, crop.MAF_TERMIN, stdCrop));
    row.DANRM_MAXNBEHOV_NORM = RealToRavn(crop.MAF_MAXNBEHOV_NORM);
    row.DANRM_FORHOEJUDBYTTE = RealToRavn(crop.MAF_FORVUDBGDN);
    row.DANRM_NEKSTRAVEDKONSERKL = IntToRavn(crop.MAF_NEKSTRAVEDKONSERKL);
    // Has to come after the norm lookup, since it takes the DANRM_PLD found so far and returns the
    // one to store, judged by crop kind, year and the sub-field's catch crop type.
    row.DANRM_PLD = NormerPld(kind, year, CatchCropAreaRow.DAEAA_TYPE, row.DANRM_PLD);
    return row;
}

// Finds the standard yield line by crop reference, norm time and yield type, or gives nullopt when
// there is none.
std::optional<fr::TRec_M_STDUDBLINIE>
TRavnConversion::FindYieldLine(const std::string& cropRef, const TDateRec& stdCropTime, int32_t yieldType) {
    auto line = NullRecord<fr::TRec_M_STDUDBLINIE>(M_STDUDBLINIE);
    PutFieldText(line.SUL_STDAFGRREF, cropRef);
    line.SUL_STDAFGRTID = stdCropTime;
    line.SUL_UDBTYPENR = yieldType;
    int32_t index = 0;
    // The find returns true on a miss, so the true branch is the empty result. The other finds
    // tested in ConvertCropYields follow the same convention.
    if (FieldBuffer<TDBBStdUdbLinie>(M_STDUDBLINIE).FindPKIgnoreLastDigit(&line, index))
        return std::nullopt;
    return line;
}

// The result depends on what has already been written, so the sub-field's chronology and catch
// crop rows must be in the target buffers before this is called.
double TRavnConversion::PreviousCatchCropFigure() {
    // The rows the conversion wrote so far, as the target buffers hold them.
    TExDbBuffer& chronologyBuffer = Buffers.Existing(AAD_MARKKRON);
    TExDbBuffer& catchCropBuffer = Buffers.Existing(AAD_EFTERAFGROEDEAREAL);
    std::vector<fr::TRec_AAD_MARKKRON> chronology(static_cast<size_t>(chronologyBuffer.RecCount()));
    // Buffer records are numbered from 1 and the vectors from 0, hence the i + 1.
    for (size_t i = 0; i < chronology.size(); ++i)
        chronologyBuffer.Get(static_cast<int32_t>(i + 1), &chronology[i]);
    std::vector<fr::TRec_AAD_EFTERAFGROEDEAREAL> catchCrops(static_cast<size_t>(catchCropBuffer.RecCount()));
    for (size_t i = 0; i < catchCrops.size(); ++i)
        catchCropBuffer.Get(static_cast<int32_t>(i + 1), &catchCrops[i]);
    // The kv:: qualifier is needed because this member has the same name and would otherwise hide
    // the free function that does the calculation.
    return kv::PreviousCatchCropFigure(Context.CurrentSubField.MrkID, chronology, catchCrops);
}

// Collects the crop's harvests into a TCropYieldGathering, turns them into rows and writes these
// with their norm and removal rows. It returns false only for an unknown kind; a harvest whose
// norms can't be found is left out or logged, and the conversion carries on.
bool TRavnConversion::ConvertCropYields(const fr::TRec_M_MARKAFGR& crop, int32_t cropIndex,
                                        const fr::TRec_M_STDAFGR& stdCrop,
                                        const fr::TRec_LK_AFGROEDETYPE& cropType, int32_t kind,
                                        const TSubFieldWorkLists& lists) {
    if (kind != MainCropKind && kind != CatchCropKind) {
        WriteConvLog(3, "Ukendt afgrødekategori: " + std::to_string(kind) +
                            " for: " + FieldText(stdCrop.SAF_NAVN) + " På mark: " + SubFieldLabel());
        return false;
    }
    // CropNormRow dereferences KeyFigures unchecked, so this must stop the conversion before any
    // row is written.
    if (KeyFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen nøgletal");
    const int32_t year = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, year - 1);
    const std::string cropRef = FieldText(crop.MAF_STDAFGRREF);

    TCropYieldGathering gathering(kind, cropType.L1AGT_AFGRGRP);
    std::vector<int32_t> harvests;
    SkafMFBListe(crop.MAF_ID, cropIndex, MaskUdbytte, year, harvests);
    auto& consumptions = FieldBuffer<TDBBYear>(M_MARKFORBRUG);
    auto& yieldTypes = FieldBuffer<TDBBUdbType>(M_UDBTYPE);
    auto& removalNorms = Buffers.Of<TDBBNormTabNFjernet>(NT_NORM_NFJERNET);
    for (const int32_t position : harvests) {
        fr::TRec_M_MARKFORBRUG c;
        consumptions.Get(position, year, &c);
        fr::TRec_M_MARKFORBRUGSPAKKE package;
        fr::TRec_M_BEHANDLING treatment;
        SkafMFPogBHD(c.MFB_ID, position, year, package, treatment);
        const std::optional<fr::TRec_M_STDUDBLINIE> line =
            FindYieldLine(cropRef, stdCrop.SAF_NORMTID, c.MFB_FORBRUGSSPEC);
        // A harvest whose yield type has no standard line for this crop is skipped without a log
        // entry, unlike a missing yield type below.
        if (!line)
            continue;
        int32_t index = 0;
        auto yieldType = NullRecord<fr::TRec_M_UDBTYPE>(M_UDBTYPE);
        // The yield type is looked up at the treatment's own date, not at normDate.
        if (yieldTypes.FindByNormNo(&yieldType, index, c.MFB_FORBRUGSSPEC, treatment.BHD_DATO)) {
            WriteConvLog(3, "Kunne ikke finde udbyttetype: " + std::to_string(c.MFB_FORBRUGSSPEC) +
                                " på StdAfgr: " + cropRef + " på mark: " + SubFieldLabel());
            continue;
        }
        THarvestYield y;
        y.Date = DateRecToRavnDate(treatment.BHD_DATO);
        y.TreatedArea = treatment.BHD_AREAL;
        y.Quantity = c.MFB_MAENGDE;
        y.PlannedYield = c.MFB_WMT_PLANUDBYTTE;
        y.NormQuantity = line->SUL_MAENGDE;
        y.MainProduct = line->SUL_PRODUKTTYPE[0] == 'J';
        y.YieldTypeNormNo = yieldType.UDB_NORMNR;
        y.Behandling = yieldType.UDB_BEHANDLING[0];
        y.Unit = yieldType.UDB_ENHED_ID;
        // The gathering calls back with a product number when it wants that product's removal
        // norm. An empty answer is logged here and leaves the harvest itself in the gathering's
        // hands.
        gathering.Add(y, [&](int32_t product) -> std::optional<fr::TRec_NT_NORM_NFJERNET> {
            auto norm = NullRecord<fr::TRec_NT_NORM_NFJERNET>(NT_NORM_NFJERNET);
            norm.DNNFJ_NORMNR = stdCrop.SAF_NORMNR;
            norm.DNNFJ_UDBART = product;
            norm.DNNFJ_NORMTID = normDate;
            int32_t found = 0;
            if (!removalNorms.Find(&norm, found))
                return norm;
            WriteConvLog(3, "Kunne ikke finde NormNFjernet: UdbytteArt: " + std::to_string(product) +
                                " til StdAfgr: " + cropRef +
                                " med NormTid: " + std::to_string(DateRecToRavnDate(stdCrop.SAF_NORMTID)) +
                                " på mark: " + SubFieldLabel());
            return std::nullopt;
        });
    }

    // There are three outcomes: no value, a value equal to RavnMissing, or a real date. Only the
    // second is logged, yet the first two both reach Rows as RavnMissing.
    const std::optional<int32_t> harvestDate = HarvestDateOfOperations(lists.OperationList);
    if (harvestDate && *harvestDate == RavnMissing)
        WriteConvLog(2, "Høsttidspunkt udefineret! På mark: " + SubFieldLabel());
    const TCropYieldRows rows =
        gathering.Rows(Context.CurrentSubField.DelmarkAar.DMA_AREAL, harvestDate.value_or(RavnMissing));
    // Holds the first yield id per product, with 0 meaning no row so far. It is indexed by Product
    // - 1, so products must be 1 or 2.
    std::array<int32_t, 2> firstUdbId{0, 0};
    for (const TCropYieldRow& r : rows.Crops) {
        fr::TRec_AAD_AFGROEDER row = r.Row;
        row.DAAGO_MRKID = Context.CurrentSubField.MrkID;
        row.DAAGO_UDBID = LkUdbytte(year, Context.EjendomId, crop.MAF_DELMARK_ID, row.DAAGO_AFGRKAT);
        PutFieldText(row.DAAGO_AFGRTYPEREF, cropRef);
        // Only main crop rows carry the previous catch crop figure; catch crop rows get a plain 0,
        // not a missing value.
        row.DAAGO_EFTERV6PCT = row.DAAGO_AFGRKAT == MainCropKind ? RealToRavn0(PreviousCatchCropFigure()) : 0;
        InsertTargetRow(AAD_AFGROEDER, &row);
        int32_t& first = firstUdbId[static_cast<size_t>(r.Product - 1)];
        // Further rows of the same product are written to AAD_AFGROEDER only, which keeps norm and
        // removal rows to one per product.
        if (first != 0)
            continue;
        first = row.DAAGO_UDBID;
        if (r.Product == 1) {
            const fr::TRec_AAD_NORMER norm = CropNormRow(crop, stdCrop, kind, first);
            InsertTargetRow(AAD_NORMER, &norm);
        }
        // Copied out of rows, which is const, so that the sub-field and yield ids can be filled
        // in. It is empty when the product has no removal, as for a crop without harvests.
        if (std::optional<fr::TRec_AAD_FJERNET> removal = rows.Removal[static_cast<size_t>(r.Product - 1)]) {
            removal->DAFJR_MRKID = Context.CurrentSubField.MrkID;
            removal->DAFJR_UDBID = first;
            InsertTargetRow(AAD_FJERNET, &*removal);
        }
    }
    return true;
}

} // namespace kv
