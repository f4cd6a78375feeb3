// The year's grazing totals from the livestock holdings' grazing periods.
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/grazing_totals.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

namespace {

// " \"<description>\"" of the field program's livestock type valid at date.
std::string LivestockTypeDescription(int32_t typeNo, const TDateRec& date) {
    // This text stays when there is no buffer, no row valid at the date, or the search throws, so
    // a missing description never stops the log line it is meant for.
    std::string text = "Ukendt husdyrtype";
    if (auto* types = BufferOf<TDBBHusdyrType>(SlotOfTable(M_HUSDYRTYPE))) {
        fr::TRec_M_HUSDYRTYPE rec;
        int32_t index = 0;
        try {
            // The search returns zero when it finds the row, hence the negation.
            if (!types->FindByKeyAt(&rec, index, typeNo, date))
                text = FieldText(rec.HDT_BESKRIVELSE);
        } catch (const EKvMissingData&) {
        }
    }
    return " \"" + text + "\"";
}

} // namespace

// Adds up grazing for one calendar stretch that spans two harvest years, taking each holding's
// periods, clipping them to the window and adding their weights to the total of the livestock
// type's group. Unknown types and unusable categories are logged and skipped. It returns false
// only when a holding gets no link id, and the totals then keep what was added so far.
bool TRavnConversion::ComputeGrazeTotals() {
    Year.GrazeTotals = {};
    auto& livestockTypes = Buffers.Of<TDBBLKHusdyrType>(KO_HUSDYRTYPE_KV);
    const int32_t hostAar = Context.HostAar;
    for (const int32_t y : {hostAar, hostAar + 1}) {
        // For harvest year 2003 the first pass covers 20021001 to 20030731 and the second, over
        // the records of 2004, 20030801 to 20030930. The windows meet without overlapping, so no
        // day counts twice.
        const int32_t periodStart = y == hostAar ? (hostAar - 1) * 10000 + 1001 : hostAar * 10000 + 801;
        const int32_t periodEnd = y == hostAar ? hostAar * 10000 + 731 : hostAar * 10000 + 930;
        // Norms are looked up at the start of the harvest year y: 1 August 2002 for 2003.
        const TDateRec normDate = NormDateToDate(801, y - 1);
        const auto holdings = FieldYearRecords<fr::TRec_M_HUSDYRHOLD>(M_HUSDYRHOLD, y);
        const auto periods = FieldYearRecords<fr::TRec_M_GRAESNINGSPERIODE>(M_GRAESNINGSPERIODE, y);
        const auto profiles = FieldYearRecords<fr::TRec_M_PRODUKTIONSPROFIL>(M_PRODUKTIONSPROFIL, y);
        for (const fr::TRec_M_HUSDYRHOLD& holding : holdings) {
            // This comes before the skips below because the call also creates the link row, which
            // holdings without a usable type need too.
            if (LkHusdyrhold(y, Context.EjendomId, holding.HDH_ID) < 1) {
                WriteConvLog(3, "Fejl ved udtagning af HusdyrHold_ID");
                return false;
            }
            fr::TRec_KO_HUSDYRTYPE_KV type;
            InitRecord(TCatalogueGeneration{FieldGeneration}, KO_HUSDYRTYPE_KV, &type);
            type.DKHDT_NORMNR = holding.HDH_HUSDYRTYPE_ID;
            type.DKHDT_NORMTID = normDate;
            int32_t index = 0;
            // A non-zero result means not found. On success type holds the whole row, whose
            // category and norms are used below.
            if (livestockTypes.Find(&type, index)) {
                WriteConvLog(3, "HusdyrType: " + std::to_string(holding.HDH_HUSDYRTYPE_ID) +
                                    LivestockTypeDescription(holding.HDH_HUSDYRTYPE_ID, normDate) +
                                    " findes ikke i KO_HUSDYRTYPE_KV");
                continue;
            }
            std::vector<fr::TRec_M_PRODUKTIONSPROFIL> own;
            for (const fr::TRec_M_PRODUKTIONSPROFIL& p : profiles)
                if (p.PPR_HUSDYRHOLD_ID == holding.HDH_ID)
                    own.push_back(p);
            for (const fr::TRec_M_GRAESNINGSPERIODE& period : periods) {
                if (period.GPO_HUSDYRHOLD_ID != holding.HDH_ID)
                    continue;
                // The group depends on the type alone but is decided per period, so the message
                // appears once for each period of the holding, even one outside the window, and
                // not at all for a holding without periods.
                std::string reason;
                const std::optional<int32_t> group = GrazingGroup(type.DKHDT_UDBIND_KATEGORI, reason);
                if (!group) {
                    WriteConvLog(3, std::to_string(y) + ": Husdyr: " + std::to_string(holding.HDH_ID) +
                                        LivestockTypeDescription(holding.HDH_HUSDYRTYPE_ID, normDate) +
                                        " skippet, fordi Udbind_Kategori: " + reason);
                    continue;
                }
                const auto clipped =
                    ClipGrazingPeriod(DateRecToRavnDate(period.GPO_STARTDATO),
                                      DateRecToRavnDate(period.GPO_SLUTDATO), periodStart, periodEnd);
                if (!clipped)
                    continue;
                // One period can give several weights. Groups count from 1, so group 1 is added to
                // GrazeTotals[0].
                for (const double weight : GrazingWeights(clipped->first, clipped->second, period.GPO_TIMER,
                                                          holding.HDH_ANTAL, own))
                    AddGrazing(Year.GrazeTotals[static_cast<size_t>(*group - 1)], weight, type);
            }
        }
    }
    return true;
}

} // namespace kv
