// One livestock holding of the property-year: its AAD_HUSDYRHOLD row, production corrections,
// manure production by store and grazing periods.
#include <map>
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

namespace {

// Positions of quantity, N, P and K in a figure block of the holding's manure.
constexpr size_t QuantityIndex = 0, NIndex = 4, PIndex = 5, KIndex = 6;

// k counts from 1, so k = 3 reads index 2, HDH_PRODPARAM3. It must lie within 1 to 8, the range
// the loop in ConvertLivestockHolding runs through.
double ProductionParameter(const fr::TRec_M_HUSDYRHOLD& h, int32_t k) {
    const double values[] = {h.HDH_PRODPARAM1, h.HDH_PRODPARAM2, h.HDH_PRODPARAM3, h.HDH_PRODPARAM4,
                             h.HDH_PRODPARAM5, h.HDH_PRODPARAM6, h.HDH_PRODPARAM7, h.HDH_PRODPARAM8};
    return values[k - 1];
}

} // namespace

// Writes the holding's own row first, then its corrections, manure production and grazing rows,
// which refer back to it through husdId. The id must already have passed the check in
// ConvertLivestockHoldings. A parameter without a link record is logged and skipped, so the result
// is true whenever the end is reached.
bool TRavnConversion::ConvertLivestockHolding(const fr::TRec_M_HUSDYRHOLD& holding, int32_t husdId) {
    const int32_t y = Context.HostAar;
    // Tested before the first row is built, because the grazing percentage further down is fetched
    // through this pointer.
    if (TransferFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen husdyrnøgletal");

    fr::TRec_AAD_HUSDYRHOLD row;
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_HUSDYRHOLD, &row);
    // The property id is the holding id without its last two digits: 1203 / 100 gives 12.
    row.DAHDH_EJDID = husdId / 100;
    row.DAHDH_HUSDID = husdId;
    row.DAHDH_HUSDTYPE = IntToRavn(holding.HDH_HUSDYRTYPE_ID);
    row.DAHDH_HUSDRACE = RavnMissing;
    row.DAHDH_STALDTYPE = IntToRavn(holding.HDH_STALDSYSTEMNR);
    // The stored number is ten times the number of animals written: 1200 becomes 120.
    row.DAHDH_ANTAL = IntToRavn(UndefDivIntRound(holding.HDH_ANTAL, 10));
    row.DAHDH_DE = RealToRavn(Figures().ntDEModtag().Value(holding.HDH_ID, y));
    row.DAHDH_GRAESNPCT = IntToRavn(TransferFigures->ntGraesPctPrHusdyrHold().Value(holding.HDH_ID, ""));
    PutFieldText(row.DAHDH_BEMAERK, WmtRemarkText(holding.HDH_WMT_BEMAERK_ID, y));
    InsertTargetRow(AAD_HUSDYRHOLD, &row);

    auto& parameters = Buffers.Of<TDBBKonvTabHusdyrProdParam>(LK_HUSDYRPRODPARAM);
    for (int32_t k = 1; k <= 8; ++k) {
        const double value = ProductionParameter(holding, k);
        // A parameter that is missing, zero or negative means no correction, so it gives neither a
        // row nor a log line.
        if (IsMissingFloat(value) || value <= 0)
            continue;
        auto link = NullRecord<fr::TRec_LK_HUSDYRPRODPARAM>(LK_HUSDYRPRODPARAM);
        link.L1HDP_NORMNR = holding.HDH_HUSDYRTYPE_ID;
        link.L1HDP_PARAM = k;
        int32_t index = 0;
        // A true result from Find is the failure case. After a hit, link holds the found record,
        // and its L1HDP_KORRPARAM goes into the correction row.
        if (parameters.Find(&link, index)) {
            WriteConvLog(3, "Kunne ikke finde post i LK_HUSDYRPRODPARAM med NORMNR = " +
                                IntToStrOrBlank(holding.HDH_HUSDYRTYPE_ID) + " for prodparam nr. " +
                                std::to_string(k));
            continue;
        }
        fr::TRec_AAD_KORRNHUSDGDN correction;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_KORRNHUSDGDN, &correction);
        correction.DAKHG_HUSDID = husdId;
        correction.DAKHG_KORRID = k;
        correction.DAKHG_KORRPARAM = link.L1HDP_KORRPARAM;
        correction.DAKHG_VAERDI = value;
        correction.DAKHG_KENDTFODERFORBRUG = RavnJaNej(IsJaArr(holding.HDH_KENDTFODERFORBRUG));
        correction.DAKHG_NKORRFORPRODUKTION = RavnJaNej(IsJaArr(holding.HDH_NKORRFORPRODUKTION));
        InsertTargetRow(AAD_KORRNHUSDGDN, &correction);
    }

    // The first production event of the holding into each store, by store id.
    std::map<int32_t, fr::TRec_M_HUSDYRGDNHAEND> productions;
    // An event of type 0 names its holding in GHN_REF_ID. Since emplace leaves an existing key
    // alone, a second event into the same store changes nothing, and the first one decides the
    // manure type of the row.
    for (const auto& e : FieldYearRecords<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND, y))
        if (e.GHN_HAENDTYPE == 0 && e.GHN_REF_ID == holding.HDH_ID)
            productions.emplace(e.GHN_GDNLAGER_ID, e);
    // The category depends on livestock type and year, not on the store, so one lookup serves the
    // whole loop. Without a category the rows are still written, with RavnMissing as manure type.
    const std::optional<int32_t> category = LivestockCategory(holding.HDH_HUSDYRTYPE_ID, y);
    TntOrgGdnPrHusdyrHold& manure = Figures().ntOrgGdnPrHusdyrHold();
    for (const auto& [storeId, e] : productions) {
        fr::TRec_AAD_GOEDNPROD production;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_GOEDNPROD, &production);
        production.DAGPR_HUSDID = husdId;
        production.DAGPR_GDNTYPE =
            category ? LkGoedningsType(e.GHN_GDNTYPE, CategoryMask(*category)) : RavnMissing;
        production.DAGPR_LAGERID = IntToRavn(LkGdnLager(y, Context.EjendomId, storeId));
        TGdnSummer sums{};
        // Starting from missing and not from 0 keeps "no figure" apart from "nothing produced": if
        // neither block exists, the sums reach RealToRavn as missing.
        sums.fill(MissingFloat);
        // The two blocks are added element by element. Value returns a null pointer for a block it
        // does not have, and that block is then passed over.
        for (const int32_t block : {0, 7})
            if (const TGdnSummer* b = manure.Value(holding.HDH_ID, MissingInt, block, e.GHN_GDNTYPE, y, ""))
                for (size_t i = 0; i < sums.size(); ++i)
                    sums[i] = UndefAdd(sums[i], (*b)[i]);
        production.DAGPR_MAENGDE = RealToRavn(sums[QuantityIndex]);
        production.DAGPR_N = RealToRavn(sums[NIndex]);
        production.DAGPR_P = RealToRavn(sums[PIndex]);
        production.DAGPR_K = RealToRavn(sums[KIndex]);
        InsertTargetRow(AAD_GOEDNPROD, &production);
    }

    for (const auto& period : FieldYearRecords<fr::TRec_M_GRAESNINGSPERIODE>(M_GRAESNINGSPERIODE, y)) {
        // The records cover the whole property for the year, so periods of other holdings are
        // passed over. A holding with several periods gets one row for each.
        if (period.GPO_HUSDYRHOLD_ID != holding.HDH_ID)
            continue;
        fr::TRec_AAD_AFGRAESNING grazing;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_AFGRAESNING, &grazing);
        grazing.DAAGA_HUSDID = husdId;
        grazing.DAAGA_STARTDATO = DateRecToRavnDate(period.GPO_STARTDATO);
        grazing.DAAGA_SLUTDATO = DateRecToRavnDate(period.GPO_SLUTDATO);
        grazing.DAAGA_TIMER = IntToRavn(period.GPO_TIMER);
        grazing.DAAGA_NFRADRAG = RavnJaNej(IsJaArr(period.GPO_AREALUDENNKVOTE));
        grazing.DAAGA_DEFRADRAG = RavnJaNej(IsJaArr(period.GPO_AREALFRADRAGDE));
        InsertTargetRow(AAD_AFGRAESNING, &grazing);
    }
    return true;
}

// Returns false at the first holding without a usable id; the holdings before it have then already
// been converted.
bool TRavnConversion::ConvertLivestockHoldings() {
    const int32_t y = Context.HostAar;
    const std::string& member = Context.EjendomId;
    for (const auto& holding : FieldYearRecords<fr::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD, y)) {
        const int32_t husdId = LkHusdyrhold(y, member, holding.HDH_ID);
        // Valid link ids start at 1. The test comes before the conversion because husdId is the
        // key in all the rows written there.
        if (husdId < 1) {
            WriteConvLog(4, "Fejl ved udtagning af HusdyrHold_ID");
            return false;
        }
        ConvertLivestockHolding(holding, husdId);
    }
    // The next year's holdings get their link rows now.
    for (const auto& holding : FieldYearRecords<fr::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD, y + 1))
        if (LkHusdyrhold(y + 1, member, holding.HDH_ID) < 1) {
            WriteConvLog(4, "Fejl ved udtagning af HusdyrHold_ID");
            return false;
        }
    return true;
}

} // namespace kv
