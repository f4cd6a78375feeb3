// A sub-field year: its field block, its crops and the field operations they give.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/ravn/crop_section.h"
#include "fieldplan/ravn/crop_yields.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/grazing_totals.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

double TRavnConversion::CropGrazingRemoval(const fr::TRec_M_MARKAFGR& crop, int32_t cropIndex) {
    const int32_t year = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, year - 1);
    const std::string ref = FieldText(crop.MAF_STDAFGRREF);
    auto stdCrop = NullRecord<fr::TRec_M_STDAFGR>(M_STDAFGR);
    FieldBuffer<TDBBStdAfgr>(M_STDAFGR).FindNormInherited(ref, normDate, &stdCrop);
    std::vector<int32_t> harvests;
    SkafMFBListe(crop.MAF_ID, cropIndex, MaskUdbytte, year, harvests);
    auto& consumptions = FieldBuffer<TDBBYear>(M_MARKFORBRUG);
    double removal = 0;
    for (const int32_t position : harvests) {
        fr::TRec_M_MARKFORBRUG c;
        consumptions.Get(position, year, &c);
        // Keeps the records whose hundreds digit is 8: 4810 / 100 is 48 and 48 % 10 is 8, while
        // 4710 gives 7 and is skipped.
        if ((c.MFB_FORBRUGSSPEC / 100) % 10 != 8)
            continue;
        fr::TRec_M_MARKFORBRUGSPAKKE package;
        fr::TRec_M_BEHANDLING treatment;
        SkafMFPogBHD(c.MFB_ID, position, year, package, treatment);
        const std::optional<fr::TRec_M_STDUDBLINIE> line =
            FindYieldLine(ref, stdCrop.SAF_NORMTID, c.MFB_FORBRUGSSPEC);
        // A harvest without a yield line, or with one in another unit than 4, adds nothing.
        // Otherwise area times quantity is added: an area of 3 and a quantity of 20 give 60.
        if (line && line->SUL_ENHED_ID == 4)
            removal = UndefAdd(
                removal, UndefMul(treatment.BHD_AREAL, HarvestQuantity(c.MFB_MAENGDE, line->SUL_MAENGDE)));
    }
    return removal;
}

void TRavnConversion::ComputeRemovalTotals() {
    const int32_t year = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, year - 1);
    // Cleared for each property-year, as the totals would otherwise run on from the one before.
    Year.UdbTot1 = Year.UdbTot2 = 0;
    const auto subFields = FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, year);
    const auto crops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, year);
    auto& cropTypes = Buffers.Of<TDBBLKAfgroedeType>(LK_AFGROEDETYPE);
    for (const fr::TRec_M_DELMARKAAR& sub : subFields) {
        // Counted by index because CropGrazingRemoval wants the crop's one-based position, i + 1.
        for (size_t i = 0; i < crops.size(); ++i) {
            const fr::TRec_M_MARKAFGR& crop = crops[i];
            if (crop.MAF_DELMARK_ID != sub.DMA_DELMARK_ID)
                continue;
            const std::string ref = FieldText(crop.MAF_STDAFGRREF);
            // The try stands inside the crop loop, so missing data costs the totals that one crop
            // and the others still count.
            try {
                auto type = NullRecord<fr::TRec_LK_AFGROEDETYPE>(LK_AFGROEDETYPE);
                cropTypes.GetByNormRefInherited(ref, normDate, &type);
                // Group 1 adds the crop's removal and group 2 the sub-field's area; a crop of
                // another group adds to neither total.
                if (type.L1AGT_UDBINDGRP == 1)
                    Year.UdbTot1 =
                        UndefAdd(Year.UdbTot1, CropGrazingRemoval(crop, static_cast<int32_t>(i + 1)));
                else if (type.L1AGT_UDBINDGRP == 2)
                    Year.UdbTot2 = UndefAdd(Year.UdbTot2, sub.DMA_AREAL);
            } catch (const EKvMissingData&) {
                // No sub-field is being converted yet: the line names the crop's own.
                WriteConvLog(3, "Kunne ikke finde post i LK_AFGROEDETYPE: " + ref + " Pr. " +
                                    std::to_string(DateRecToRavnDate(normDate)) +
                                    " på mark: " + SubFieldLabelOf(sub.DMA_DELMARK_ID));
            }
        }
    }
}

bool TRavnConversion::ConvertSubFieldYear(const fr::TRec_M_DELMARKAAR& subFieldYear) {
    const int32_t year = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, year - 1);
    TSubFieldWorkLists lists;
    // A sub-field that ConvertFieldBlock turns down is passed over and does not count as a
    // failure.
    if (!ConvertFieldBlock(subFieldYear))
        return true;
    const int32_t mrkId = Context.CurrentSubField.MrkID;
    const auto crops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, year);
    ConvertCatchCropArea(subFieldYear, crops);

    // Pairs of MAF_TERMIN and the crop's one-based position, sorted so that the crops are taken by
    // MAF_TERMIN and not in buffer order. The order counts, because flags and green below are
    // shared by all crops of the sub-field.
    TIntPairList cropList(5);
    cropList.SetSorted(true);
    cropList.Duplicates = 1;
    for (size_t i = 0; i < crops.size(); ++i)
        if (crops[i].MAF_DELMARK_ID == subFieldYear.DMA_DELMARK_ID)
            cropList.Add({crops[i].MAF_TERMIN, static_cast<int32_t>(i + 1)});

    bool result = true;
    TCropSectionFlags flags;
    TGreenCover green;
    auto& stdCrops = FieldBuffer<TDBBStdAfgr>(M_STDAFGR);
    const TConvLogSink log = LogSink();
    for (int32_t n = 1; n <= cropList.Count(); ++n) {
        const auto [termin, cropIndex] = cropList.Get(n);
        // Back from position to index: position 1 is crops[0].
        const fr::TRec_M_MARKAFGR& crop = crops[static_cast<size_t>(cropIndex - 1)];
        const std::string ref = FieldText(crop.MAF_STDAFGRREF);
        auto stdCrop = NullRecord<fr::TRec_M_STDAFGR>(M_STDAFGR);
        const std::optional<fr::TRec_LK_AFGROEDETYPE> found = CropTypeOf(crop, normDate);
        if (!found) {
            // Skipping the crop here also keeps its treatments out of the work lists, since
            // ClassifyTreatments comes further down.
            WriteConvLog(2, "LK_AFGROEDETYPE: " + ref + " mangler på mark: " + SubFieldLabel());
            continue;
        }
        const fr::TRec_LK_AFGROEDETYPE& type = *found;
        try {
            stdCrops.FindNormInherited(ref, normDate, &stdCrop);
        } catch (const EKvMissingData&) {
            WriteConvLog(2, "M_STDAFGR: " + ref + " mangler på mark: " + SubFieldLabel());
            continue;
        }
        // Each crop's own removal: a second crop's share held the first's.
        const double share = GrazingShare(type.L1AGT_UDBINDGRP,
                                          type.L1AGT_UDBINDGRP == 1 ? CropGrazingRemoval(crop, cropIndex) : 0,
                                          subFieldYear.DMA_AREAL, Year.UdbTot1, Year.UdbTot2);
        if (type.L1AGT_UDBINDGRP == 1 || type.L1AGT_UDBINDGRP == 2) {
            // Groups 1 and 2 have their totals at index 0 and 1, so the condition above also
            // guards the index.
            const TGrazeValues& totals = Year.GrazeTotals[static_cast<size_t>(type.L1AGT_UDBINDGRP - 1)];
            if (const auto row = GrazingRemovalRow(mrkId, share, totals))
                InsertTargetRow(AAD_BE_UDBIND, &*row);
        }
        result = ClassifyTreatments(crop, lists);
        std::string after;
        // A code of 0 means no yields for the crop. The text in after is held back so that it
        // follows the lines ConvertCropYields may log.
        if (const int32_t code =
                CropConversionCode(termin, type.L1AGT_AFGRGRP, SubFieldLabel(), flags, log, after)) {
            ConvertCropYields(crop, cropIndex, stdCrop, type, code, lists);
            if (!after.empty())
                WriteConvLog(2, after);
        }
        // Called after ClassifyTreatments, so the operation list it is handed has been through
        // this crop's treatments. A crop with code 0 gets here too.
        green.AddCrop(termin, type.L1AGT_GRMRKGRP, ref, lists.OperationList, year);
    }

    for (int32_t i = 1; i <= lists.OperationList.Count(); ++i) {
        // The key packs a day number and a code raised by 5000, which leaves room for negative
        // codes: 125012 is day 12 with code 12, and 124901 is day 12 with code -99.
        const int32_t key = lists.OperationList.Get(i).Key;
        const int32_t date = DayNoToRavnDate(key / 10000);
        // An operation whose day number gives no date gets no row.
        if (date <= 0)
            continue;
        // The value is capped at 2: 1 stays 1 and 5 becomes 2.
        const fr::TRec_AAD_MARKOPERA row{mrkId, key % 10000 - 5000, date,
                                         std::min(lists.OperationList.Get(i).Value, 2)};
        InsertTargetRow(AAD_MARKOPERA, &row);
    }
    const TYearTreatmentBuffers& treatments = YearTreatments(year);
    // These steps work from the lists as a whole, so they must wait until the last crop has been
    // classified.
    ConvertIrrigations(lists, treatments);
    // The first crop in MAF_TERMIN order, or null for a sub-field without crops. It points into
    // crops, which lives until the method returns.
    const fr::TRec_M_MARKAFGR* firstCrop =
        cropList.Count() > 0 ? &crops[static_cast<size_t>(cropList.Get(1).Value - 1)] : nullptr;
    ConvertGreenCover(green, firstCrop, treatments);
    ConvertPesticides(lists, treatments, green.MainRef);
    ConvertFertilisers(lists, treatments);
    ConvertManureApplications(lists, treatments);
    return result;
}

} // namespace kv
