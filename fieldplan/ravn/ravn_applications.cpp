// A sub-field year's rows from its working lists after the crops: irrigations, plant protection
// with its active substances, commercial fertiliser, and livestock manure with its manure-type
// shares.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/ravn/sub_field_values.h"

namespace kv {

namespace {

// Turns a sub-field year's application lists into target rows. The lists hold packed keys and
// 1-based positions into the year's treatment, consumption and package buffers; EachApplication
// unpacks them, and the Convert methods look up norms and links and insert the rows. A missing
// product, fertiliser, manure event or accepted link drops that application with a log line,
// whereas a missing machine link or efficiency leaves its column missing. Parent rows are inserted
// before the rows that carry their id. Manure efficiency is worked out per manure group by
// GroupEfficiency, called back from ConvertManureApplications.
constexpr size_t ManureTypeCount = 20;
// ManureTypeShares reads the twenty columns as one array, so they must lie next to each other. The
// build stops if a changed record layout puts the first and last at another distance.
static_assert(offsetof(fr::TRec_M_HUSDYRGDNHAEND, GHN_WMT_GDNTYPER_20) -
                  offsetof(fr::TRec_M_HUSDYRGDNHAEND, GHN_WMT_GDNTYPER_01) ==
              (ManureTypeCount - 1) * sizeof(double));

// The event's shares of the store's nitrogen by RAVN manure type 1 to 20.
std::span<const double, ManureTypeCount> ManureTypeShares(const fr::TRec_M_HUSDYRGDNHAEND& event) {
    // The span points into the event record and must not outlive it.
    return std::span<const double, ManureTypeCount>(&event.GHN_WMT_GDNTYPER_01, ManureTypeCount);
}

// Decides whether a share gets a row of its own; a share of 0 is treated like a missing one.
bool SharePresent(double share) {
    return !IsMissingFloat(share) && share != 0;
}

// An application of a working list: its date and the consumption and treatment it names.
struct TApplication {
    // In yyyymmdd form. The two references beside it point into the year's buffers and are valid
    // no longer than those.
    int32_t Date;
    const fr::TRec_M_MARKFORBRUG& Consumption;
    const fr::TRec_M_BEHANDLING& Treatment;
};

// Each pair of an application list whose day number gives a date.
template <class Visit>
void EachApplication(const TIntPairList& list, const TYearTreatmentBuffers& year, Visit visit) {
    for (int32_t i = 1; i <= list.Count(); ++i) {
        // The key packs the day number times 10000 plus the treatment's 1-based position. Key
        // 12340007 is day 1234 and treatment 7, read from Treatments[6]. The value is the 1-based
        // position of the consumption.
        const auto [key, consumptionNo] = list.Get(i);
        const int32_t date = DayNoToRavnDate(key / 10000);
        if (date > 0)
            visit(TApplication{date, year.Consumptions[static_cast<size_t>(consumptionNo - 1)],
                               year.Treatments[static_cast<size_t>(key % 10000 - 1)]});
    }
}

// The open norm of a reference at the norm date; nullopt when there is none.
template <class Buffer, class Rec>
std::optional<Rec> OpenNormOf(ODBCTableNo table, const std::string& ref, const TDateRec& normDate) {
    // The record starts with its columns missing, and FindNormInherited fills it.
    auto rec = NullRecord<Rec>(table);
    // A missing norm is reported by an exception. It becomes nullopt so that the caller can log it
    // and go on with the next application; other exceptions pass through.
    try {
        FieldBuffer<Buffer>(table).FindNormInherited(ref, normDate, &rec);
    } catch (const EKvMissingData&) {
        return std::nullopt;
    }
    return rec;
}

} // namespace

std::string TRavnConversion::MissingRowText(const std::string& table, const std::string& ref,
                                            int32_t date) const {
    // The caller supplies the date as an integer in the form used in the rows, so the message can
    // be matched with them.
    return "Kunne ikke finde post i " + table + ": " + ref + " Pr. " + std::to_string(date) +
           " på mark: " + SubFieldLabel();
}

const fr::TRec_M_MARKFORBRUG* TRavnConversion::FirstConsumptionOfPackage(const TYearTreatmentBuffers& year,
                                                                         const TIntPairList& packages,
                                                                         int32_t treatmentId) {
    // The list is searched by treatment id, and a position below 1 means the treatment has no such
    // package. The value found is the 1-based position of the package.
    const int32_t at = packages.IndexOf(treatmentId);
    if (at < 1)
        return nullptr;
    const fr::TRec_M_MARKFORBRUGSPAKKE& package =
        year.Packages[static_cast<size_t>(packages.Get(at).Value - 1)];
    // The first consumption in buffer order represents the package. The pointer refers to the
    // year's buffer, so it stays usable after this method returns.
    for (const fr::TRec_M_MARKFORBRUG& c : year.Consumptions)
        if (c.MFB_FORBRUGSPAKKE_ID == package.MFP_ID)
            return &c;
    return nullptr;
}

void TRavnConversion::ConvertIrrigations(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year) {
    // Norms are looked up as of one date for the whole harvest year, formed with the year before
    // it, not as of the date of the irrigation.
    const TDateRec normDate = NormDateToDate(801, Context.HostAar - 1);
    for (int32_t i = 1; i <= lists.IrrigationList.Count(); ++i) {
        // The key of this list is the date itself, not a packed day and treatment, which is why
        // EachApplication is not used here.
        const auto [date, consumptionNo] = lists.IrrigationList.Get(i);
        if (date <= 0)
            continue;
        const fr::TRec_M_MARKFORBRUG& c = year.Consumptions[static_cast<size_t>(consumptionNo - 1)];
        double quantity = c.MFB_MAENGDE;
        // A quantity marked as a norm value carries no amount of its own, so the amount comes from
        // the machine's norm. Without that norm the irrigation gets no row.
        if (IsNormFloat(quantity)) {
            const std::string ref = FieldText(c.MFB_FORBRUGSTYPEREF);
            const auto machine = OpenNormOf<TDBBMaskiner, fr::TRec_M_MASKINER>(M_MASKINER, ref, normDate);
            if (!machine) {
                WriteConvLog(3, MissingRowText("M_MASKINER", ref, date));
                continue;
            }
            quantity = machine->MAS_MAENGDE;
        }
        // Filled by position, so the order must follow the record's members: sub-field id, date,
        // rounded quantity.
        const fr::TRec_AAD_MARKVANDING row{Context.CurrentSubField.MrkID, date,
                                           IntToRavn(UndefRound(quantity))};
        InsertTargetRow(AAD_MARKVANDING, &row);
    }
}

// Reads one column of the machine link, chosen by the pointer to member, for the machine used in a
// treatment. RavnMissing can mean three things: no package or consumption, which is silent; no
// link for the reference, which is logged; or a link whose column is itself missing.
int32_t TRavnConversion::MachineLinkColumn(const TIntPairList& packages, const TYearTreatmentBuffers& year,
                                           int32_t treatmentId, int32_t date,
                                           int32_t fr::TRec_LK_MASKINER::*column, bool* found) {
    const fr::TRec_M_MARKFORBRUG* m = FirstConsumptionOfPackage(year, packages, treatmentId);
    if (m == nullptr)
        return RavnMissing;
    const std::string ref = FieldText(m->MFB_FORBRUGSTYPEREF);
    const std::optional<fr::TRec_LK_MASKINER> link = MachineLink()(ref);
    if (!link) {
        WriteConvLog(3, MissingRowText("LK_MASKINER", ref, date));
        return RavnMissing;
    }
    // Set only on success and never cleared here, so the caller must start it at false. It
    // separates a link with an undefined column from no link.
    if (found != nullptr)
        *found = true;
    return (*link).*column;
}

void TRavnConversion::ConvertPesticides(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year,
                                        const std::string& mainCropRef) {
    const TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t hostAar = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, hostAar - 1);
    auto& substances = Buffers.Of<TDBBWMT_VirkMiddel>(KO_VIRKMIDDEL);
    // A return inside the visitor ends the current application, not the whole list.
    EachApplication(lists.PesticideApplicationList, year, [&](const TApplication& a) {
        const fr::TRec_M_MARKFORBRUG& c = a.Consumption;
        const fr::TRec_M_BEHANDLING& t = a.Treatment;
        const std::string ref = FieldText(c.MFB_FORBRUGSTYPEREF);
        const auto product =
            OpenNormOf<TDBBMiddelHandNavn, fr::TRec_M_MIDDELHANDNAVN>(M_MIDDELHANDNAVN, ref, normDate);
        if (!product) {
            WriteConvLog(3, MissingRowText("M_MIDDELHANDNAVN", ref, a.Date));
            return;
        }
        // The link is keyed by the consumption's id, so two products used in one treatment get
        // separate ids.
        const int32_t behId = LkBehandling(hostAar, FieldText(sub.DelmarkAar.DMA_EJENDOM_ID),
                                           sub.DelmarkAar.DMA_DELMARK_ID, c.MFB_ID);
        // Checked before anything is inserted, so a refused id leaves neither a pesticide row nor
        // substance rows.
        if (!LinkAccepted("BehID", behId))
            return;
        auto row = NullRecord<fr::TRec_AAD_PLANTEVAERN>(AAD_PLANTEVAERN);
        row.DAPLV_MRKID = sub.MrkID;
        row.DAPLV_BEHID = behId;
        PutFieldText(row.DAPLV_MIDDELREF, ref);
        row.DAPLV_BEHTYPE = IntToRavn(product->MHN_DOSERINGSTYPE);
        row.DAPLV_GODK_ANERK_DOSIS = RealToRavn(KeyFigures->ntBeIndexMiddel().Value(c.MFB_ID, hostAar));
        row.DAPLV_DOSIS_ENHED = product->MHN_ENHED_ID;
        // A norm quantity is replaced by the product's own MHN_ANBMAENGDE; any other quantity is
        // used as entered.
        row.DAPLV_MAENGDE = RealToRavn(IsNormFloat(c.MFB_MAENGDE) ? product->MHN_ANBMAENGDE : c.MFB_MAENGDE);
        // Stays missing when no package has the consumption's package id, and the subject is then
        // derived from the missing value.
        int32_t consumptionType = MissingInt;
        for (const fr::TRec_M_MARKFORBRUGSPAKKE& p : year.Packages)
            if (p.MFP_ID == c.MFB_FORBRUGSPAKKE_ID)
                consumptionType = p.MFP_FORBRUGSTYPENR;
        // An unknown subject is logged, but the row is still written with the column missing.
        row.DAPLV_EMNE = PesticideSubject(consumptionType);
        if (row.DAPLV_EMNE == RavnMissing)
            WriteConvLog(4, "Ukendt EMNE (forbrugstypenr): " + IntToStrOrBlank(consumptionType) +
                                " på mark: " + SubFieldLabel());
        row.DAPLV_DATO = a.Date;
        row.DAPLV_AREAL = RealToRavn(t.BHD_AREAL);
        PutFieldText(row.DAPLV_AFGRTYPEREF, mainCropRef);
        row.DAPLV_VAEKSTSTADIE = IntToRavn(t.BHD_VAEKSTSTADIENR);
        row.DAPLV_BEHTEKNIK = MachineLinkColumn(lists.TreatmentTechniquePackages, year, t.BHD_ID, a.Date,
                                                &fr::TRec_LK_MASKINER::L1MAS_BEHTEKNIK);
        PutFieldText(row.DAPLV_BEMAERK,
                     PesticideRemark(FieldText(t.BHD_KOMMENTAR), FieldText(c.MFB_KOMMENTAR)));
        // Inserted ahead of the loop below, whose rows refer to it by the same sub-field id and
        // behId.
        InsertTargetRow(AAD_PLANTEVAERN, &row);

        bool any = false;
        // The whole table is scanned because a product may have several active substances, and
        // each match gives a row.
        for (int32_t s = 1; s <= substances.RecCount(); ++s) {
            fr::TRec_KO_VIRKMIDDEL substance;
            substances.Get(s, &substance);
            if (substance.DKVMD_MIDDEL_ID != product->MHN_NORMNR)
                continue;
            const fr::TRec_AAD_AKTIVSTOF active{sub.MrkID, behId, substance.DKVMD_VIRKSTOF_ID,
                                                substance.DKVMD_VIRKMGD, substance.DKVMD_ENHED_ID};
            InsertTargetRow(AAD_AKTIVSTOF, &active);
            any = true;
        }
        // The pesticide row stays in place when no substance is found; the log line is the only
        // sign of it.
        if (!any)
            WriteConvLog(3, "Der findes intet aktivstof til middel med ID = " +
                                IntToStrOrBlank(product->MHN_MIDDEL_ID) + " (" +
                                FieldText(product->MHN_TEKST) + ")");
    });
}

void TRavnConversion::ConvertFertilisers(const TSubFieldWorkLists& lists, const TYearTreatmentBuffers& year) {
    const TDateRec normDate = NormDateToDate(801, Context.HostAar - 1);
    // Unlike pesticides and manure, a fertiliser row needs no link id, so the norm lookup is the
    // only step that can drop an application.
    EachApplication(lists.FertiliserApplicationList, year, [&](const TApplication& a) {
        const std::string ref = FieldText(a.Consumption.MFB_FORBRUGSTYPEREF);
        const auto fertiliser = OpenNormOf<TDBBHandGdn, fr::TRec_M_HANDGDN>(M_HANDGDN, ref, normDate);
        if (!fertiliser) {
            WriteConvLog(3, MissingRowText("M_HANDGDN", ref, a.Date));
            return;
        }
        auto row = NullRecord<fr::TRec_AAD_HANDGOEDN>(AAD_HANDGOEDN);
        row.DAHAG_MRKID = Context.CurrentSubField.MrkID;
        row.DAHAG_BEH_AREAL = RealToRavn(a.Treatment.BHD_AREAL);
        PutFieldText(row.DAHAG_HANDGDNREF, ref);
        row.DAHAG_UDBRDATO = a.Date;
        // For a norm quantity HAG_MIN is used. It is an integer column, so it is converted in a
        // way that can carry a missing value.
        row.DAHAG_MAENGDE =
            RealToRavn(IsNormFloat(a.Consumption.MFB_MAENGDE) ? UndefIntToFloat(fertiliser->HAG_MIN)
                                                              : a.Consumption.MFB_MAENGDE);
        // The nutrient contents come from the norm even when the quantity was entered by the user.
        row.DAHAG_N = RealToRavn0(fertiliser->HAG_N_INDHOLD);
        row.DAHAG_P = RealToRavn0(fertiliser->HAG_P_INDHOLD);
        row.DAHAG_K = RealToRavn0(fertiliser->HAG_K_INDHOLD);
        PutFieldText(row.DAHAG_NAVN, FieldText(fertiliser->HAG_TEKST));
        InsertTargetRow(AAD_HANDGOEDN, &row);
    });
}

bool TRavnConversion::LinkAccepted(const char* what, int32_t id) {
    // Valid ids start at 1. Anything lower is a return code from the link lookup and is printed as
    // such, and the caller drops the application.
    if (id >= 1)
        return true;
    WriteConvLog(4, std::string("Fejl ved udtagning af ") + what + " på: " + Context.EjendomId +
                        " returkode: " + std::to_string(id));
    return false;
}

void TRavnConversion::ConvertManureApplications(const TSubFieldWorkLists& lists,
                                                const TYearTreatmentBuffers& year) {
    const TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t hostAar = Context.HostAar;
    const TDateRec normDate = NormDateToDate(801, hostAar - 1);
    auto& events = FieldBuffer<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND);
    // Fetched once for the harvest year, ahead of the loop, since the applications share it.
    const auto crops = FieldYearRecords<fr::TRec_M_MARKAFGR>(M_MARKAFGR, hostAar);
    EachApplication(lists.ManureApplicationList, year, [&](const TApplication& a) {
        const int32_t date = a.Date;
        const fr::TRec_M_MARKFORBRUG& c = a.Consumption;
        const fr::TRec_M_BEHANDLING& t = a.Treatment;
        // The record serves as search key and as result: id and start date are set first, and the
        // lookup fills in the rest. The id is the consumption's type reference read as a number.
        auto event = NullRecord<fr::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
        event.GHN_ID = StrToIntOrMissing(FieldText(c.MFB_FORBRUGSTYPEREF).c_str());
        event.GHN_STARTDATO = t.BHD_DATO;
        int32_t index = 0;
        // FindAnyYear answers true when nothing was found. The test for a missing id comes first,
        // so a reference that is not a number never reaches the lookup.
        if (IsMissingInt(event.GHN_ID) || events.FindAnyYear(&event, index)) {
            WriteConvLog(3, MissingRowText("M_HUSDYRGDNHAEND", FieldText(c.MFB_FORBRUGSTYPEREF), date));
            return;
        }

        auto row = NullRecord<fr::TRec_AAD_HUSDGOEDN>(AAD_HUSDGOEDN);
        row.DAHUG_MRKID = sub.MrkID;
        row.DAHUG_BEH_AREAL = RealToRavn(t.BHD_AREAL);
        row.DAHUG_GDNID = LkGdnUdbringning(hostAar, FieldText(sub.DelmarkAar.DMA_EJENDOM_ID), event.GHN_ID,
                                           sub.DelmarkAar.DMA_DELMARK_ID);
        if (!LinkAccepted("GdnID", row.DAHUG_GDNID))
            return;
        // An event without its store would get a store link of its own that points at no store.
        row.DAHUG_LAGERID = IsMissingInt(event.GHN_GDNLAGER_ID) || event.GHN_GDNLAGER_ID < 1
                                ? RavnMissing
                                : LkGdnLager(hostAar, Context.EjendomId, event.GHN_GDNLAGER_ID);
        if (!LinkAccepted("LagerID", row.DAHUG_LAGERID))
            return;
        row.DAHUG_UDBRDATO = date;
        // Takes the month out of yyyymmdd: 20030415 / 100 is 200304, and the remainder by 100 is
        // 4.
        const int32_t month = (date / 100) % 100;

        // Starts at false because MachineLinkColumn only sets it; GroupEfficiency uses it to
        // choose between two messages.
        bool machineFound = false;
        row.DAHUG_UDBRMAADE = MachineLinkColumn(lists.ApplicationMethodPackages, year, t.BHD_ID, date,
                                                &fr::TRec_LK_MASKINER::L1MAS_UDBRINGMAADE, &machineFound);
        row.DAHUG_NEDBRDATO = IncorporationDate(lists.IncorporationList, date);

        // The quantity comes from the consumption that the event refers to, which need not be the
        // consumption of this application. No match leaves the pointer null and the quantity
        // missing.
        const fr::TRec_M_MARKFORBRUG* applied = nullptr;
        for (const fr::TRec_M_MARKFORBRUG& other : year.Consumptions)
            if (other.MFB_ID == event.GHN_REF_ID)
                applied = &other;
        row.DAHUG_MAENGDE = applied != nullptr ? RealToRavn(applied->MFB_MAENGDE) : RavnMissingReal;
        row.DAHUG_N = ManureContent(event.GHN_N, event.GHN_MAENGDE);
        row.DAHUG_P = ManureContent(event.GHN_P, event.GHN_MAENGDE);
        row.DAHUG_K = ManureContent(event.GHN_K, event.GHN_MAENGDE);
        // The efficiency columns keep these values unless both the quantity and the crop type are
        // found below.
        row.DAHUG_NYTTEV = RavnMissingReal;
        row.DAHUG_NYT_GRP = RavnMissing;

        if (row.DAHUG_MAENGDE == RavnMissingReal) {
            WriteConvLog(2, "Der mangler mængdeangivelse ved gødningsudbringning " + std::to_string(date) +
                                " på mark: " + SubFieldLabel());
        } else {
            // applied is not null in this branch, because a null pointer gives RavnMissingReal
            // above. That is what allows the dereferences that follow.
            const fr::TRec_M_MARKAFGR* crop = nullptr;
            for (const fr::TRec_M_MARKAFGR& candidate : crops)
                if (candidate.MAF_ID == applied->MFB_MARKAFGR_ID)
                    crop = &candidate;
            std::optional<fr::TRec_LK_AFGROEDETYPE> type;
            if (crop == nullptr)
                WriteConvLog(3, "Kunne ikke finde post i M_MARKAFGR: MAF_ID = " +
                                    IntToStrOrBlank(applied->MFB_MARKAFGR_ID) + " MAF_HOSTAAR = " +
                                    std::to_string(hostAar) + " på mark: " + SubFieldLabel());
            else if (!(type = CropTypeOf(*crop, normDate)))
                WriteConvLog(3, MissingRowText("LK_AFGROEDETYPE", FieldText(crop->MAF_STDAFGRREF),
                                               DateRecToRavnDate(normDate)));
            // Still empty when the crop or its type was not found; both cases have been logged by
            // then.
            if (type) {
                // A group of 0 or less gives a full 100 per cent without consulting the norms.
                // Otherwise the event's shares are weighed together with the efficiencies that the
                // callback returns.
                const int32_t nytteGrp = type->L1AGT_NYTTEGRP;
                row.DAHUG_NYTTEV = nytteGrp <= 0
                                       ? 100.0
                                       : ManureEfficiency(
                                             ManureTypeShares(event),
                                             [&](int32_t group) {
                                                 return GroupEfficiency(nytteGrp, group, month, date,
                                                                        event.GHN_ID, row.DAHUG_UDBRMAADE,
                                                                        machineFound, lists.OperationList);
                                             },
                                             LogSink());
                row.DAHUG_NYT_GRP = nytteGrp;
            }
        }
        // Written even when quantity or efficiency is missing, and before the share rows that
        // carry its GDNID.
        InsertTargetRow(AAD_HUSDGOEDN, &row);

        const std::span<const double, ManureTypeCount> shares = ManureTypeShares(event);
        // Manure types count from 1 and the array from 0, so shares[4] is written as type 5.
        // Absent shares get no row.
        for (size_t g = 0; g < shares.size(); ++g) {
            if (!SharePresent(shares[g]))
                continue;
            const fr::TRec_AAD_PRODFORHOLD share{sub.MrkID, row.DAHUG_GDNID, static_cast<int32_t>(g + 1),
                                                 shares[g]};
            InsertTargetRow(AAD_PRODFORHOLD, &share);
        }
    });
}

// Gives the efficiency of one manure group in per cent: the norm for year, month and crop group,
// plus a correction when the soil had been worked or the application method calls for it. nullopt
// means there is no norm row.
std::optional<double> TRavnConversion::GroupEfficiency(int32_t nytteGrp, int32_t group, int32_t month,
                                                       int32_t date, int32_t eventId, int32_t method,
                                                       bool machineFound, const TIntPairList& operationList) {
    const int32_t hostAar = Context.HostAar;
    auto norm = NullRecord<fr::TRec_NT_NORM_NYTTIG>(NT_NORM_NYTTIG);
    // These five columns are the search key and must be set before Find, which fills in the value
    // and the correction code.
    norm.DNNYT_AAR = hostAar;
    norm.DNNYT_MDR = month;
    norm.DNNYT_NYTTEGRP = nytteGrp;
    norm.DNNYT_JORDTYPE = 0;
    norm.DNNYT_GDNGRUPPE = group;
    int32_t index = 0;
    // As with the event lookup, true means not found.
    if (Buffers.Of<TDBBNormTabNyttig>(NT_NORM_NYTTIG).Find(&norm, index)) {
        WriteConvLog(3, "Der findes ingen record i NORM_NYTTIG for år: " + std::to_string(hostAar) +
                            " måned: " + std::to_string(month) + " NytteGrp: " + std::to_string(nytteGrp) +
                            " GdnGruppe: " + std::to_string(group) + "(GHN_ID=" + std::to_string(eventId) +
                            ")");
        return std::nullopt;
    }
    double value = UndefIntToFloat(norm.DNNYT_N);
    // Without a positive code there is no correction to look up, so the norm value stands.
    if (norm.DNNYT_KODE <= 0 || IsMissingInt(norm.DNNYT_KODE))
        return value;
    bool soilWorkedBefore = false;
    for (int32_t i = 1; i <= operationList.Count(); ++i) {
        const int32_t key = operationList.Get(i).Key;
        // The lower four digits hold the operation code plus 5000: key 12345001 is day 1234 and
        // code 1.
        const int32_t code = key % 10000 - 5000;
        if (code == 1 || code == 4) {
            // The first operation with code 1 or 4 in list order decides, and later ones are not
            // looked at. Work on the application date itself does not count as before.
            soilWorkedBefore = DayNoToRavnDate(key / 10000) < date;
            break;
        }
    }
    // The method matters for groups 1, 2, 5 and 6, and method 4 brings no correction by this
    // route.
    const bool methodCorrects =
        method != RavnMissing && (group == 1 || group == 2 || group == 5 || group == 6) && method != 4;
    // Either condition is enough. In crop group 4 with the soil worked before, the correction
    // applies to any manure group and also to method 4.
    if (!(nytteGrp == 4 && soilWorkedBefore) && !methodCorrects)
        return value;
    // Reached with a missing method only through the soil condition, since methodCorrects is then
    // false. The method is part of the correction's key, so the uncorrected value is returned
    // after a log line saying why the method is unknown.
    if (method == RavnMissing) {
        if (machineFound)
            WriteConvLog(2, "Udbringningsmåden er UDEFINERET for den valgte maskinløsning pr. " +
                                std::to_string(date) + " på mark: " + SubFieldLabel());
        else
            WriteConvLog(2, "Udbringningsmåden er ikke defineret, da der mangler maskinløsning på mark: " +
                                SubFieldLabel());
        return value;
    }
    auto correction = NullRecord<fr::TRec_NT_NORM_KORR_NYTTIG>(NT_NORM_KORR_NYTTIG);
    correction.DNKNY_KODE = norm.DNNYT_KODE;
    correction.DNKNY_AAR = hostAar;
    correction.DNKNY_MAADE = method;
    // False means found. When there is no correction row, the norm value is returned without a
    // message.
    if (!Buffers.Of<TDBBNormTabKorrNyttig>(NT_NORM_KORR_NYTTIG).Find(&correction, index)) {
        // The correction is added in percentage points: 70 with a correction of 5 gives 75. A
        // result above 100 is logged but returned as it is, not cut off.
        value = UndefAdd(value, correction.DNKNY_KORR);
        if (value > 100)
            WriteConvLog(3, "Korr. Nyttevirkning > 100 pct.");
    }
    return value;
}

} // namespace kv
