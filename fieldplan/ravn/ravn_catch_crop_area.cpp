// A sub-field year's catch-crop area: the AAD_EFTERAFGROEDEAREAL row and the year's catch-crop
// sums it adds to.
#include <optional>
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/efter_afgr.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/crop_yields.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

// Builds the AAD_EFTERAFGROEDEAREAL row of a sub-field year from its main crop, the following crop
// and the key figures, and adds to the year's sums. CropTypeOf fetches the crop type whose columns
// decide which rule ConvertCatchCropArea follows. The row is built in the member CatchCropAreaRow,
// which keeps its values after the call even when nothing was inserted. KeyFigures must be set
// before a crop type that needs a figure is met.
std::optional<fr::TRec_LK_AFGROEDETYPE> TRavnConversion::CropTypeOf(const fr::TRec_M_MARKAFGR& crop,
                                                                    const TDateRec& date) {
    auto type = NullRecord<fr::TRec_LK_AFGROEDETYPE>(LK_AFGROEDETYPE);
    try {
        Buffers.Of<TDBBLKAfgroedeType>(LK_AFGROEDETYPE)
            .GetByNormRefInherited(FieldText(crop.MAF_STDAFGRREF), date, &type);
    } catch (const EKvMissingData&) {
        // Only missing data becomes an empty result; other exceptions reach the caller. The log
        // line is left to the caller, because the outcome differs for a main crop and a next crop.
        return std::nullopt;
    }
    return type;
}

void TRavnConversion::ConvertCatchCropArea(const fr::TRec_M_DELMARKAAR& subFieldYear,
                                           const std::vector<fr::TRec_M_MARKAFGR>& crops) {
    const int32_t year = Context.HostAar;
    // The crop types are read as of 1 August before the harvest year, so 2003 uses 1 August 2002.
    const TDateRec normDate = NormDateToDate(801, year - 1);
    fr::TRec_AAD_EFTERAFGROEDEAREAL& row = CatchCropAreaRow;
    // The reset comes before the early returns, so a sub-field without a main crop does not keep
    // the values of the one before it.
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_EFTERAFGROEDEAREAL, &row);
    row.DAEAA_MRKID = Context.CurrentSubField.MrkID;

    const fr::TRec_M_MARKAFGR* mainCrop = nullptr;
    const fr::TRec_M_MARKAFGR* nextCrop = nullptr;
    for (const fr::TRec_M_MARKAFGR& crop : crops) {
        if (crop.MAF_DELMARK_ID != subFieldYear.DMA_DELMARK_ID)
            continue;
        // The first crop of each term wins and later ones of the same term are ignored. The
        // pointers point into crops and hold only as long as that vector is unchanged.
        if (crop.MAF_TERMIN == 1 && mainCrop == nullptr)
            mainCrop = &crop;
        else if (crop.MAF_TERMIN == 2 && nextCrop == nullptr)
            nextCrop = &crop;
        if (mainCrop != nullptr && nextCrop != nullptr)
            break;
    }
    if (mainCrop == nullptr)
        return;
    const std::optional<fr::TRec_LK_AFGROEDETYPE> main = CropTypeOf(*mainCrop, normDate);
    if (!main) {
        WriteConvLog(2, "LK_AFGROEDETYPE: " + FieldText(mainCrop->MAF_STDAFGRREF) + " mangler på mark: " +
                            SubFieldLabel() + " AAD_EFTERAFGRAREAL kan ikke bestemmes");
        return;
    }
    const double area = subFieldYear.DMA_AREAL;
    if (main->L1AGT_PCTGRUND == 1) {
        // The whole sub-field counts here whatever catch crop is found: 10 ha adds 10 even when
        // the row ends up with type 9.
        Year.SumPct1Areal = UndefAdd(Year.SumPct1Areal, area);
        std::optional<fr::TRec_LK_AFGROEDETYPE> next;
        if (nextCrop != nullptr) {
            next = CropTypeOf(*nextCrop, normDate);
            // Unlike a missing main type, this does not stop the row: next stays empty and the
            // type is taken from the main crop below.
            if (!next)
                WriteConvLog(2, "LK_AFGROEDETYPE: " + FieldText(nextCrop->MAF_STDAFGRREF) +
                                    " mangler på mark: " + SubFieldLabel() +
                                    " måske fejl i AAD_EFTERAFGRAREAL");
        }
        // One test for both crops, so the area is added once even when both types are marked.
        if (main->L1AGT_BRAKGRAES == 1 || (next && next->L1AGT_BRAKGRAES == 1))
            Year.SumBrakAreal = UndefAdd(Year.SumBrakAreal, area);
        row.DAEAA_GRUNDLAG = 1;
        const TEfterAfgrResultat figure =
            KeyFigures->ntEfterAfgrDelmark().Value(subFieldYear.DMA_DELMARK_ID, year);
        // The first known figure is used, in the order VirkningType1, VirkningType2,
        // EfterAfgrAreal.
        double share = figure.VirkningType1;
        if (IsMissingFloat(share))
            share = figure.VirkningType2;
        if (IsMissingFloat(share))
            share = figure.EfterAfgrAreal;
        row.DAEAA_AREAL = RealToRavn(share);
        // A negative area means no usable figure, so the row covers the whole sub-field: 10 ha
        // without a catch crop gives type 9 and area 10.
        if (row.DAEAA_AREAL < 0) {
            row.DAEAA_TYPE = NoCatchCropType;
            row.DAEAA_AREAL = area;
        } else if (!next) {
            // A main crop group of 0 or less gives type 9 but keeps the computed area, so 4 ha is
            // written and not added to SumEAA.
            row.DAEAA_TYPE = main->L1AGT_PCTGRP <= 0 ? NoCatchCropType : main->L1AGT_PCTGRP;
        } else {
            row.DAEAA_TYPE = next->L1AGT_PCTGRP;
            // For type 2 from harvest year 2002 on, a catch crop found sown replaces the area
            // chosen above with EfterAfgrAreal. nextCrop cannot be null here, because next is
            // filled only from it.
            if (row.DAEAA_TYPE == 2 && year >= 2002) {
                const TYearTreatmentBuffers& treatments = YearTreatments(year);
                if (SowsCatchCrop(*nextCrop, treatments.Records(), year, MachineLink(), SubFieldLabel(),
                                  LogSink()))
                    row.DAEAA_AREAL = RealToRavn(figure.EfterAfgrAreal);
            }
        }
        if (row.DAEAA_TYPE != NoCatchCropType)
            Year.SumEAA = UndefAdd(Year.SumEAA, row.DAEAA_AREAL);
        InsertTargetRow(AAD_EFTERAFGROEDEAREAL, &row);
        // InsertTargetRow raises when the target refuses the row, so the flag is cleared only
        // after a row has gone in.
        Year.NoEAAflag = false;
    } else if (main->L1AGT_PCTGRUND == 0 && main->L1AGT_AFGRGRP == 6) {
        row.DAEAA_AREAL = RealToRavn(
            KeyFigures->ntEfterAfgrDelmark().Value(subFieldYear.DMA_DELMARK_ID, year).EfterAfgrAreal);
        // An area of 0 still gets a row; only a negative one is left out. This branch leaves the
        // year's sums alone.
        if (row.DAEAA_AREAL >= 0) {
            row.DAEAA_GRUNDLAG = 0;
            row.DAEAA_TYPE = main->L1AGT_PCTGRP;
            InsertTargetRow(AAD_EFTERAFGROEDEAREAL, &row);
            Year.NoEAAflag = false;
        }
    }
}

} // namespace kv
