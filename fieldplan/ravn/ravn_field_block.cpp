// The field of a sub-field year: the AAD_MARKER row, the field's soil samples, its sub-catchment
// shares and stations, and the field chronology.
#include <algorithm>
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/ravn/sub_field_values.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// The first year a year table holds, as far back as a search may go.
int32_t FirstYearOf(ODBCTableNo table) {
    // Serves as the lower limit for SkafMarkAar and SkafMarkensJordlag in ConvertFieldBlock.
    return FieldBuffer<TDBBYear>(table).FirstYear();
}

} // namespace

// Looks the remark up by id and year and hands the record to the overload that makes the text. A
// missing id or an unknown remark gives an empty text, so callers can store the result unchecked.
std::string TRavnConversion::WmtRemarkText(int32_t remarkId, int32_t year) {
    auto rec = NullRecord<fr::TRec_M_WMT_BEMAERK>(M_WMT_BEMAERK);
    rec.DMBEM_ID = remarkId;
    rec.DMBEM_HOSTAAR = year;
    int32_t index = 0;
    // Find returns non-zero when there is no such row. The missing id is tested first, so no
    // search is made for it.
    if (IsMissingInt(remarkId) || FieldBuffer<TDBBWMT_Bemaerk>(M_WMT_BEMAERK).Find(&rec, index))
        return "";
    return WmtRemarkText(rec);
}

// Compares the current sub-field with the year's other sub-fields of the same field and warns when
// both end in one RAVN number, as 7-1 and 7-10 do with 7.1. Needs Mark and Delmark of the current
// sub-field to be filled. It only logs; the rows are written all the same.
void TRavnConversion::LogSameFieldNumber(double fieldNumber) {
    const TCurrentSubField& sub = Context.CurrentSubField;
    // Each pair once: when its sub-field of the higher number is converted.
    for (const auto& other : FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, Context.HostAar)) {
        if (other.DMA_DELMARK_ID == sub.Delmark.DMK_ID)
            continue;
        fr::TRec_M_DELMARK delmark;
        try {
            FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(other.DMA_DELMARK_ID, &delmark);
        } catch (const EKvMissingData&) {
            continue; // the other sub-field year's own conversion says so
        }
        // The exact comparison of doubles works because both numbers come out of RavnFieldNumber.
        // The strict less-than on the sub-field number picks one side of the pair.
        if (delmark.DMK_MARK_ID == sub.Delmark.DMK_MARK_ID && delmark.DMK_DELMARKNR < sub.Delmark.DMK_DELMARKNR &&
            RavnFieldNumber(sub.Mark.MAR_MARKNR, delmark.DMK_DELMARKNR) == fieldNumber)
            WriteConvLog(3, "Delmark " + SubFieldLabelOf(other.DMA_DELMARK_ID) + " og " + SubFieldLabel() +
                                " får samme RAVN-marknummer " + FloatToStr(fieldNumber));
    }
}

// Gets the field's id, fills Context.CurrentSubField and then writes the field row, the samples,
// the shares and stations and the chronology. The order matters, since the later steps read the
// id, field and sub-field from that context. Returns false when no id could be had, before any AAD
// row is written; a field missing from the database throws instead.
bool TRavnConversion::ConvertFieldBlock(const fr::TRec_M_DELMARKAAR& subFieldYear) {
    TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t year = Context.HostAar;
    const std::string& member = Context.EjendomId;
    sub.DelmarkAar = subFieldYear;
    sub.MrkID = LkMark(year, member, subFieldYear.DMA_DELMARK_ID);
    // Ids are positive. The value -2 means the property's 99 numbers are used up and gets a
    // message of its own; any other value is logged with its code.
    if (sub.MrkID <= 0) {
        if (sub.MrkID == -2)
            WriteConvLog(2, "Der er for mange marker på ejendommen: " + member);
        else
            WriteConvLog(4, "Ukendt fejl ved udtagning af MrkID på: " + member +
                                " returkode: " + std::to_string(sub.MrkID));
        return false;
    }
    // The JB group below is read through KeyFigures, so this is checked before the field row is
    // begun.
    if (KeyFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen nøgletal");

    FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(subFieldYear.DMA_DELMARK_ID, &sub.Delmark);
    // Needs the sub-field record read just above, which names the field it belongs to.
    SkafMarkAar(sub.MarkAar, sub.Delmark.DMK_MARK_ID, year, FirstYearOf(M_MARKAAR));
    sub.Mark = NullRecord<fr::TRec_M_MARK>(M_MARK);
    sub.Mark.MAR_ID = sub.Delmark.DMK_MARK_ID;
    int32_t index = 0;
    // The record is both search key and result: only the id is set here, and the field number is
    // read from it further down.
    if (FieldBuffer<TDBBMark>(M_MARK).Find(&sub.Mark, index))
        throw EKvMissingData("RAVN-konvertering: marken " + std::to_string(sub.Delmark.DMK_MARK_ID) +
                             " findes ikke");
    sub.Bonitet = NullRecord<fr::TRec_M_BONITET>(M_BONITET);
    sub.Bonitet.BON_MARK_ID = sub.Mark.MAR_ID;
    SkafMarkensJordlag(sub.Bonitet, year, FirstYearOf(M_BONITET), 1);

    auto field = NullRecord<fr::TRec_AAD_MARKER>(AAD_MARKER);
    // Integer division drops the field's two digits: 12030101 / 100 = 120301, the property's id.
    field.DAMRK_EJDID = sub.MrkID / 100;
    field.DAMRK_MRKID = sub.MrkID;
    // Field number and sub-field number become one decimal number, for example 7 and 10 give 7.1.
    field.DAMRK_MARKNR = RavnFieldNumber(sub.Mark.MAR_MARKNR, sub.Delmark.DMK_DELMARKNR);
    field.DAMRK_JORDTYPE = IntToRavn(sub.Bonitet.BON_JB_NUMMER);
    field.DAMRK_JBGRUPPE =
        IntToRavn(KeyFigures->ntJBGruppe_MaxN().Value(subFieldYear.DMA_DELMARK_ID, 0, year));
    const int32_t markAnv = IntToRavn(subFieldYear.DMA_WMT_MARKANV);
    // Use 1 is the fallback, both when no use is given and when WmtMarkAnv has no value for it.
    // Otherwise the code itself is stored, not the result of WmtMarkAnv.
    field.DAMRK_MARKANV = markAnv == RavnMissing || WmtMarkAnv(markAnv) == RavnMissing ? 1 : markAnv;
    field.DAMRK_AREAL = RealToRavn(subFieldYear.DMA_AREAL);
    field.DAMRK_A_I_OPL = RealToRavn(subFieldYear.DMA_WMT_A_I_OPL);
    field.DAMRK_EJERFORHOLD = IntToRavn(sub.MarkAar.MAA_STATUS);
    field.DAMRK_DRAEN_AREAL = RealToRavn(subFieldYear.DMA_WMT_DRAEN_AREAL);
    PutFieldText(field.DAMRK_BEMAERK, WmtRemarkText(subFieldYear.DMA_WMT_BEMAERK_ID, year));
    field.DAMRK_MARKBLOK = IntToRavn(subFieldYear.DMA_KORTBLOKNR);
    InsertTargetRow(AAD_MARKER, &field);
    LogSameFieldNumber(field.DAMRK_MARKNR);

    // Soil samples of every year go into every year.
    auto& analyses = FieldBuffer<TDBBJordbundsAnalyse>(M_JORDBUNDSANALYSE);
    // Buffer records are numbered from 1, so the last one is RecCount itself.
    for (int32_t i = 1; i <= analyses.RecCount(); ++i) {
        fr::TRec_M_JORDBUNDSANALYSE analysis;
        analyses.Get(i, &analysis);
        // Besides the field, the sub-field number decides: an analysis for all sub-fields is
        // taken, one for another sub-field is not.
        if (!SoilAnalysisBelongs(analysis, sub.Mark.MAR_ID, sub.Delmark.DMK_DELMARKNR))
            continue;
        const int32_t date = DateRecToRavnDate(analysis.JAN_DATO);
        // The link is made under the year being converted, not the year of the sample. A sample
        // from 2001 thus gets an id in the 2003 group when 2003 is converted.
        const int32_t prId = LkJordbundsproeve(year, member, date);
        if (prId == -2) {
            WriteConvLog(2, "Der er for mange jordbundsprøver på marken: " +
                                FieldText(subFieldYear.DMA_NAVN) + " på ejendommen: " + member);
            // Only this sample is dropped; the remaining analyses and the rest of the field are
            // still converted.
            continue;
        }
        if (prId <= 0) {
            WriteConvLog(3, "Ukendt fejl ved udtagning af PrID på mark: " + SubFieldLabel() +
                                " returkode: " + std::to_string(prId));
            continue;
        }
        const fr::TRec_AAD_JBPROEVE sample{sub.MrkID, prId, date};
        InsertTargetRow(AAD_JBPROEVE, &sample);
        // One analysis record is spread over several rows, one for each parameter and value that
        // SoilAnalysisValues returns, all under the sample's id.
        for (const auto& [parameter, value] : SoilAnalysisValues(analysis)) {
            const fr::TRec_AAD_JBANALYSE row{sub.MrkID, prId, parameter, value};
            InsertTargetRow(AAD_JBANALYSE, &row);
        }
    }
    ConvertSubCatchmentsAndStations();
    ConvertFieldChronology();
    return true;
}

// Copies the shares and stations of the current sub-field and year. Both loops filter on sub-field
// id and year, because the buffers also hold other records. ConvertFieldBlock must have set MrkID
// and Delmark before the call.
void TRavnConversion::ConvertSubCatchmentsAndStations() {
    const TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t year = Context.HostAar;
    auto& shares = FieldBuffer<TDBBWMT_DelOpland_Mark>(M_WMT_DELOPLAND_MARK);
    for (int32_t i = 1; i <= shares.RecCount(); ++i) {
        fr::TRec_M_WMT_DELOPLAND_MARK share;
        shares.Get(i, &share);
        if (share.DMDOM_DELMARK_ID != sub.Delmark.DMK_ID || share.DMDOM_HOSTAAR != year)
            continue;
        const fr::TRec_AAD_DELOPLAND_FORH row{sub.MrkID, share.DMDOM_DELOPLAND_ID, share.DMDOM_AREAL};
        InsertTargetRow(AAD_DELOPLAND_FORH, &row);
    }
    auto& stations = FieldBuffer<TDBBWMT_MarkStation>(M_WMT_MARKSTATION);
    auto& codes = FieldBuffer<TDBBWMT_IDSt>(KO_IDST);
    for (int32_t i = 1; i <= stations.RecCount(); ++i) {
        fr::TRec_M_WMT_MARKSTATION station;
        stations.Get(i, &station);
        if (station.DMMST_DELMARK_ID != sub.Delmark.DMK_ID || station.DMMST_HOSTAAR != year)
            continue;
        auto row = NullRecord<fr::TRec_AAD_MARKSTATION>(AAD_MARKSTATION);
        row.DAMST_MRKID = sub.MrkID;
        row.DAMST_IDST = station.DMMST_IDST;
        // Set before the look-up, so that a station whose code is not in KO_IDST keeps this value.
        // The exception is swallowed on purpose: the station row is written either way.
        row.DAMST_STTYPE = RavnMissing;
        try {
            fr::TRec_KO_IDST code;
            codes.GetByNo(station.DMMST_IDST, &code);
            row.DAMST_STTYPE = code.DKIST_STTYPE;
        } catch (const EKvMissingData&) {
        }
        PutFieldText(row.DAMST_BEMAERK, WmtRemarkText(station.DMMST_BEMAERK_ID, year));
        InsertTargetRow(AAD_MARKSTATION, &row);
    }
}

// Writes one row for each earlier field the current one came from. The earlier property and field
// get their ids through the link tables of the year before, so a later conversion of that property
// finds the same ids. The walk goes from the last history record to the first, and this order
// decides which new link gets the lower number.
void TRavnConversion::ConvertFieldChronology() {
    const TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t year = Context.HostAar;
    const std::string& member = Context.EjendomId;
    auto& history = FieldBuffer<TDBBMarkHistorik>(M_MARKHISTORIK);
    for (int32_t i = history.RecCount(); i >= 1; --i) {
        fr::TRec_M_MARKHISTORIK h;
        history.Get(i, &h);
        if (h.MHI_DELMARK_ID != sub.Delmark.DMK_ID || h.MHI_HOSTAAR != year)
            continue;
        const std::string earlierMember = FieldText(h.MHI_HISTEJENDOM_ID);
        auto row = NullRecord<fr::TRec_AAD_MARKKRON>(AAD_MARKKRON);
        row.DAMKR_MRKID = sub.MrkID;
        row.DAMKR_TIDL_EJDID = LkEjendom(year - 1, earlierMember);
        row.DAMKR_TIDL_MRKID = LkMark(year - 1, earlierMember, h.MHI_HISTDELMARK_ID);
        // A member id that is not a number ends as the RAVN missing value.
        row.DAMKR_TIDL_EJDNR = IntToRavn(StrToIntOrMissing(earlierMember.c_str()));
        // For a field taken over from another property the history row supplies the field numbers
        // itself. For the same property they are looked up in this field database, which needs the
        // earlier sub-field to be there.
        if (earlierMember != FieldText(h.MHI_EJENDOM_ID)) {
            row.DAMKR_TIDL_MARKNR = RavnFieldNumber(h.MHI_HISTMARK_NR, h.MHI_HISTDELMARK_NR);
        } else {
            const auto earlierYears = FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, year - 1);
            // The sub-field must have a record in the year before; being known in M_DELMARK is not
            // enough.
            if (std::none_of(earlierYears.begin(), earlierYears.end(), [&](const fr::TRec_M_DELMARKAAR& r) {
                    return r.DMA_DELMARK_ID == h.MHI_HISTDELMARK_ID;
                })) {
                // The history row stays in the field database: it is the user's, not the conversion's.
                WriteConvLog(2, "En markhistorik record for mark: " + IntToStrOrBlank(sub.Mark.MAR_MARKNR) +
                                    "-" + IntToStrOrBlank(sub.Delmark.DMK_DELMARKNR) +
                                    " på ejendommen: " + member +
                                    " springes over, fordi den tidligere (del-)mark ikke mere eksisterer");
                // Leaves out the target row only; the two link look-ups above have already been
                // made.
                continue;
            }
            auto earlierSub = NullRecord<fr::TRec_M_DELMARK>(M_DELMARK);
            FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(h.MHI_HISTDELMARK_ID, &earlierSub);
            auto earlierField = NullRecord<fr::TRec_M_MARK>(M_MARK);
            earlierField.MAR_ID = earlierSub.DMK_MARK_ID;
            int32_t index = 0;
            if (FieldBuffer<TDBBMark>(M_MARK).Find(&earlierField, index))
                throw EKvMissingData("RAVN-konvertering: marken " + std::to_string(earlierSub.DMK_MARK_ID) +
                                     " findes ikke");
            row.DAMKR_TIDL_MARKNR = RavnFieldNumber(earlierField.MAR_MARKNR, earlierSub.DMK_DELMARKNR);
        }
        row.DAMKR_DEL_AREAL = h.MHI_AREAL;
        PutFieldText(row.DAMKR_FORFRUGT, FieldText(h.MHI_FORFRUGT));
        PutFieldText(row.DAMKR_FORFRUGTTYPE, FieldText(h.MHI_STDAFGRREF));
        InsertTargetRow(AAD_MARKKRON, &row);
    }
}

} // namespace kv
