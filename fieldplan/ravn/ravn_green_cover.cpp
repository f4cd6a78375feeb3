// A sub-field year's green-cover rows: next year's crops on its area, the main crop's group for
// what they leave, and incorporated straw.
#include <algorithm>
#include <optional>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

// Divides one sub-field year's area among green-cover groups and writes a row for each share. Next
// year's crops come first and their rows are written at once; TGreenCover then covers what it can
// of the rest, and incorporated straw may take what is still open. The shares gathered in
// green.Areas are written last. The steps share green.Covered, the area already accounted for, so
// their order decides which group gets the land. Every row passes through InsertGreenArea, which
// also keeps the year's sum for the straw group.
constexpr int32_t StrawGroup = 7;
// The part of an incorporated straw's area that counts as green.
constexpr double StrawGreenShare = 0.625;

} // namespace

// The row is keyed by the current sub-field's MrkID, so that must be set in the context before any
// green cover is converted.
void TRavnConversion::InsertGreenArea(int32_t group, const std::string& ref, double area) {
    auto row = NullRecord<fr::TRec_AAD_GROENAREAL>(AAD_GROENAREAL);
    row.DAGRA_MRKID = Context.CurrentSubField.MrkID;
    row.DAGRA_GROEN_GRP = group;
    PutFieldText(row.DAGRA_AFGRTYPEREF, ref);
    row.DAGRA_GR_AREAL = area;
    InsertTargetRow(AAD_GROENAREAL, &row);
    // Only group 7 counts, and only from harvest year 1998. In 2003, 6 ha in group 3 and 4 ha in
    // group 7 raise the sum by 4.
    if (group == StrawGroup && Context.HostAar >= 1998)
        Year.SumGRA = UndefAdd(Year.SumGRA, area);
}

// The parameter firstCrop may be null, and then the straw step is left out. The year's treatment
// buffers are used for that step alone.
void TRavnConversion::ConvertGreenCover(TGreenCover& green, const fr::TRec_M_MARKAFGR* firstCrop,
                                        const TYearTreatmentBuffers& year) {
    // A negative state stops everything, including the rows for next year's crops.
    if (green.State < 0)
        return;
    const int32_t hostAar = Context.HostAar;
    const fr::TRec_M_DELMARKAAR& sub = Context.CurrentSubField.DelmarkAar;
    const auto logMissingType = [this](const fr::TRec_M_MARKAFGR& crop, const TDateRec& date) {
        WriteConvLog(
            3, MissingRowText("LK_AFGROEDETYPE", FieldText(crop.MAF_STDAFGRREF), DateRecToRavnDate(date)));
    };

    // The fields of next year that this sub-field's area goes into.
    const TDateRec nextDate = NormDateToDate(801, hostAar);
    const auto nextCrops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, hostAar + 1);
    auto& history = FieldBuffer<TDBBMarkHistorik>(M_MARKHISTORIK);
    for (int32_t i = 1; i <= history.RecCount(); ++i) {
        fr::TRec_M_MARKHISTORIK h;
        history.Get(i, &h);
        // A history row ties an old sub-field to the one that takes over MHI_AREAL of it. Only
        // rows that start from this sub-field and lead into the next harvest year matter.
        if (h.MHI_HISTDELMARK_ID != sub.DMA_DELMARK_ID || h.MHI_HOSTAAR != hostAar + 1)
            continue;
        // Only the crop with MAF_TERMIN 1 on the new sub-field is considered; without one, the
        // area stays open for the later steps.
        const auto next = std::find_if(nextCrops.begin(), nextCrops.end(), [&](const fr::TRec_M_MARKAFGR& c) {
            return c.MAF_DELMARK_ID == h.MHI_DELMARK_ID && c.MAF_TERMIN == 1;
        });
        if (next == nextCrops.end())
            continue;
        const std::optional<fr::TRec_LK_AFGROEDETYPE> type = CropTypeOf(*next, nextDate);
        if (!type) {
            logMissingType(*next, nextDate);
            continue;
        }
        // The area is the part taken over, not the whole new sub-field: 4 ha out of 10 gives a row
        // of 4 and leaves 6. The row is written here and not gathered in green.Areas, so it keeps
        // its own crop reference and is not written again below.
        if (type->L1AGT_ANDRE_GRVINTER > 0) {
            InsertGreenArea(type->L1AGT_ANDRE_GRVINTER, FieldText(next->MAF_STDAFGRREF), h.MHI_AREAL);
            green.Covered = UndefAdd(green.Covered, h.MHI_AREAL);
        }
    }

    // This must follow the loop, since it works on what next year's crops left. With 10 ha, 4 of
    // them covered, a main crop of group 3 gets 6; a main crop outside the green groups leaves
    // them open.
    green.CoverRest(sub.DMA_AREAL);

    if (green.Covered < sub.DMA_AREAL && firstCrop != nullptr) {
        const TDateRec normDate = NormDateToDate(801, hostAar - 1);
        const std::string ref = FieldText(firstCrop->MAF_STDAFGRREF);
        const std::optional<fr::TRec_LK_AFGROEDETYPE> type = CropTypeOf(*firstCrop, normDate);
        if (!type) {
            // Straw is looked into only for main crops of these four groups.
            logMissingType(*firstCrop, normDate);
        } else if (const int32_t g = type->L1AGT_AFGRGRP; g == 1 || g == 2 || g == 3 || g == 12) {
            auto stdCrop = NullRecord<fr::TRec_M_STDAFGR>(M_STDAFGR);
            bool strawIncorporated = false;
            try {
                // If the search throws, strawIncorporated keeps its false, so a missing standard
                // crop is logged and gives no straw area.
                FieldBuffer<TDBBStdAfgr>(M_STDAFGR).FindNormInherited(ref, normDate, &stdCrop);
                strawIncorporated = IsJaArr(stdCrop.SAF_HALMNEDMULD);
            } catch (const EKvMissingData&) {
                WriteConvLog(3, MissingRowText("M_STDAFGR", ref, DateRecToRavnDate(normDate)));
            }
            if (strawIncorporated)
                AddIncorporatedStraw(green, *firstCrop, year);
        }
    }

    // Index g holds group g + 1, so Areas[2] is written as group 3. Groups without area get no
    // row.
    if (green.Covered > 0)
        for (size_t g = 0; g < green.Areas.size(); ++g)
            if (green.Areas[g] > 0)
                InsertGreenArea(static_cast<int32_t>(g + 1), green.Refs[g], green.Areas[g]);
}

// Follows the main crop's treatments to their packages and on to their consumptions, and stops at
// the first match, so straw counts once however many treatments record it. Without a match, green
// is left unchanged.
void TRavnConversion::AddIncorporatedStraw(TGreenCover& green, const fr::TRec_M_MARKAFGR& crop,
                                           const TYearTreatmentBuffers& year) {
    const double subFieldArea = Context.CurrentSubField.DelmarkAar.DMA_AREAL;
    for (const fr::TRec_M_BEHANDLING& t : year.Treatments) {
        if (t.BHD_MARKAFGR_ID != crop.MAF_ID)
            continue;
        for (const fr::TRec_M_MARKFORBRUGSPAKKE& p : year.Packages) {
            if (p.MFP_BEHANDLING_ID != t.BHD_ID || p.MFP_FORBRUGSTYPENR != 100)
                continue;
            for (const fr::TRec_M_MARKFORBRUG& c : year.Consumptions) {
                // Only the last three digits are compared, so 109 and 2109 both match.
                if (c.MFB_FORBRUGSPAKKE_ID != p.MFP_ID || c.MFB_FORBRUGSSPEC % 1000 != 109)
                    continue;
                // With a sub-field of 10 ha, 4 ha covered and a treatment of 8 ha, min gives 6 and
                // the straw adds 3.75 ha. The max below keeps a negative treatment area from
                // lowering the group's total.
                const double straw = StrawGreenShare * std::min(t.BHD_AREAL, subFieldArea - green.Covered);
                green.Areas[StrawGroup - 1] += std::max(straw, 0.0);
                green.Refs[StrawGroup - 1] = FieldText(crop.MAF_STDAFGRREF);
                // The whole sub-field counts as covered although only a part was added as green.
                // This also lets the caller write the straw row when nothing was covered before.
                green.Covered = subFieldArea;
                return;
            }
        }
    }
}

} // namespace kv
