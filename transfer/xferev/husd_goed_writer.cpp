// The manure records of a transfer run.
#include "transfer/xferev/husd_goed_writer.h"

#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/transferfigures/n_krav_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "transfer/xferev/assign_kv_boolean.h"

namespace kv {

namespace {

// The record of the first row of buffer whose leading id column is id; false when none.
template <class TRec> bool RowById(TKvBuffer& buffer, int32_t id, TRec& rec) {
    const int32_t n = buffer.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        int32_t rowId;
        // The id is taken from the first bytes of the row, so this works only for tables whose
        // record begins with a 32-bit id.
        std::memcpy(&rowId, buffer.GetRecPtr(i), sizeof rowId);
        if (rowId == id) {
            buffer.GetRec(&rec, i);
            return true;
        }
    }
    return false;
}

// The sold-manure correction of the event; false when it has none.
bool Correction(int32_t ghnId, fr::TRec_M_AFSATGDN& rec) {
    auto& buffer = TableBuffer<TKvBuffer>(M_AFSATGDN);
    const int32_t n = buffer.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        // Rows are looked at in place and only the match is copied. The first match wins, and rec
        // stays untouched when there is none.
        const auto& row = *static_cast<const fr::TRec_M_AFSATGDN*>(buffer.GetRecPtr(i));
        if (row.AGD_GHN_ID == ghnId) {
            rec = row;
            return true;
        }
    }
    return false;
}

// The field, sub-field and term of the crop an application (type 3) went to, as far as the chain
// consumption, crop, sub-field, field goes; what is not found stays missing.
void ApplicationTarget(const fr::TRec_M_HUSDYRGDNHAEND& e, THusDGoednRec& rec) {
    // The year of the event's end date, not the year Fill is reading, decides where both the
    // consumption and the crop are looked up.
    const int32_t year = DatoAar(e.GHN_SLUTDATO);
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    const int32_t mfb = YearPositionOfId(consumptions, e.GHN_REF_ID, year);
    if (IsMissingInt(mfb))
        return;
    // Replaces the year Fill took from the start date, but only once the consumption is found;
    // otherwise that year stands.
    rec.Aar = year;
    const auto& consumption = *static_cast<const fr::TRec_M_MARKFORBRUG*>(consumptions.RecForYear(mfb, year));
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    const int32_t maf = YearPositionOfId(crops, consumption.MFB_MARKAFGR_ID, year);
    if (IsMissingInt(maf))
        return;
    const auto& crop = *static_cast<const fr::TRec_M_MARKAFGR*>(crops.RecForYear(maf, year));
    // Fields are filled as the chain is followed, so a break leaves the earlier ones set: if the
    // sub-field is not found, the term is kept while both field numbers stay missing.
    rec.Termin = crop.MAF_TERMIN;
    fr::TRec_M_DELMARK sub;
    if (!RowById(TableBuffer<TKvBuffer>(M_DELMARK), crop.MAF_DELMARK_ID, sub))
        return;
    rec.DelmarkNr = sub.DMK_DELMARKNR;
    fr::TRec_M_MARK field;
    if (!RowById(TableBuffer<TKvBuffer>(M_MARK), sub.DMK_MARK_ID, field))
        return;
    rec.MarkNr = field.MAR_MARKNR;
}

} // namespace

// Exports the manure events, one record for each. Fill copies the event's amounts, lets a
// sold-manure correction replace them, and then chooses the source of the two requirement figures
// by event type. Applications are finally followed to their crop and field by ApplicationTarget.
// The record layout is the one the commercial fertiliser writer uses.
THusdGoedToEv::THusdGoedToEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures)
    : TEvFileWriter(std::move(fileName), aar, sizeof(THusDGoednRec), "HusDGoednListe", XferevFields(3)),
      figures_(figures) {}

std::string THusdGoedToEv::FallbackText() const {
    return "Ukendt fejl ved eksport af husdyrgødningsdata for ejendom %0:s";
}

void THusdGoedToEv::Fill() {
    auto& events = TableBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    auto& stores = TableBuffer<TDBBGdnLager>(M_GDNLAGER);
    // Covers two years in one table: for 2004 the events of 2004 come first, then those of 2005.
    for (const int32_t z : {Aar(), Aar() + 1}) {
        const int32_t n = events.RecCountForYear(z);
        for (int32_t i = 1; i <= n; ++i) {
            fr::TRec_M_HUSDYRGDNHAEND e;
            events.Get(i, z, &e);
            // An event whose store row is gone holds no other organic manure.
            fr::TRec_M_GDNLAGER store;
            InitRecord(TCatalogueGeneration{FieldGeneration}, M_GDNLAGER, &store);
            const bool storeFound = RowById(stores, e.GHN_GDNLAGER_ID, store);

            // Every record starts missing: an event that is no application keeps no field of the
            // event before it.
            THusDGoednRec rec{};
            rec.MarkNr = rec.DelmarkNr = rec.Termin = MissingInt;
            // A letter AssignKvBoolean does not know raises EKvMissingData, which ends Fill before
            // anything is stored. The result also chooses the branch for type 4 events below.
            rec.AndenOrgGdn = storeFound ? AssignKvBoolean(store.GLG_ANDENORGGDN) : 0;
            rec.Aar = DatoAar(e.GHN_STARTDATO);
            rec.HaendType = e.GHN_HAENDTYPE;
            rec.StartDato = e.GHN_STARTDATO;
            rec.SlutDato = e.GHN_SLUTDATO;
            rec.NKg = e.GHN_N;
            rec.PKg = e.GHN_P;
            rec.KKg = e.GHN_K;
            rec.MgKg = e.GHN_MG;
            rec.SKg = e.GHN_S;
            rec.AntalDE = e.GHN_DYREENHEDER;
            if (fr::TRec_M_AFSATGDN agd; Correction(e.GHN_ID, agd)) {
                // A correction replaces the event's figure instead of adding to it: quantity 200
                // and correction 1.5 give 300, whatever the event held. A missing correction keeps
                // the event's own figure, each nutrient by itself.
                const auto corrected = [&](double& value, double korr) {
                    if (!IsMissingFloat(korr))
                        value = UndefMul(e.GHN_MAENGDE, korr);
                };
                corrected(rec.NKg, agd.AGD_NKORR);
                corrected(rec.KKg, agd.AGD_KKORR);
                corrected(rec.PKg, agd.AGD_PKORR);
                corrected(rec.MgKg, agd.AGD_MGKORR);
                corrected(rec.SKg, agd.AGD_SKORR);
                // Taken with the sign turned and, unlike the nutrients, not multiplied by the
                // quantity: 12 goes out as -12.
                if (!IsMissingFloat(agd.AGD_DEKORR))
                    rec.AntalDE = -agd.AGD_DEKORR;
            }

            rec.UdnyttelsesKrav = rec.EftervirkningsKrav = MissingFloat;
            // Type 4 events from before 1999 follow the type 1 rule. This has to be tested first,
            // or the type 4 branches below would take them.
            const bool type1Rule = e.GHN_HAENDTYPE == 1 || (e.GHN_HAENDTYPE == 4 && e.GHN_AAR < 1999);
            if (type1Rule) {
                // The event holds these in hundredths: 4500 goes out as 45.
                rec.UdnyttelsesKrav = UndefDivInt(e.GHN_UDNKRAV, 100);
                rec.EftervirkningsKrav = UndefDivInt(e.GHN_EFTVIRKKRAV, 100);
            } else if (e.GHN_HAENDTYPE == 3) {
                // Applications carry this figure as text in the event's extra data. The second
                // requirement stays missing for them.
                rec.UdnyttelsesKrav = StrToFloatOrMissing(e.GHN_EXTRADATA);
            } else if (e.GHN_HAENDTYPE == 4 && rec.AndenOrgGdn) {
                auto& other = figures_.ntNKravPrLagerAndenOrgGdn();
                const auto k = other.Value(e.GHN_AAR, e.GHN_GDNLAGER_ID);
                // The second requirement comes from the year before: for an event of 2004, k holds
                // the figures of 2004 and before those of 2003 as they count for 2004.
                const auto before = other.ValueFor(e.GHN_AAR - 1, e.GHN_AAR, e.GHN_GDNLAGER_ID);
                // Integers have their own missing marker, which a plain conversion would turn into
                // an ordinary number and feed into the percentage.
                const auto toDouble = [](int32_t v) { return IsMissingInt(v) ? MissingFloat : double(v); };
                // Both requirements are shares of the third element in their own set: 60 against
                // 80 gives 75 percent.
                rec.UdnyttelsesKrav = UndefPct(toDouble(k[0]), toDouble(k[2]));
                rec.EftervirkningsKrav = UndefPct(toDouble(before[1]), toDouble(before[2]));
            } else if (e.GHN_HAENDTYPE == 4) {
                // For stores without other organic manure the figures come ready as percentages
                // and need no division.
                const auto pct = figures_.ntNKravPctPrLager().Value(e.GHN_AAR, e.GHN_GDNLAGER_ID);
                rec.UdnyttelsesKrav = pct[0];
                rec.EftervirkningsKrav = pct[1];
            }
            // Only applications refer to a consumption through GHN_REF_ID; the other types keep
            // their field numbers and term missing.
            if (e.GHN_HAENDTYPE == 3)
                ApplicationTarget(e, rec);
            // Copper and zinc are not taken from the event, so they are marked missing instead of
            // keeping the zero from the record's initialisation.
            rec.CuKg = MissingFloat;
            rec.ZnKg = MissingFloat;
            // The first record appended sets the room from its own year's count; with 10 events in
            // the first year and 5 in the next, the last 5 are added beyond it.
            Append(&rec, n);
        }
    }
}

} // namespace kv
