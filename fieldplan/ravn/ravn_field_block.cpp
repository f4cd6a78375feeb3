// The field of a sub-field year: the AAD_MARKER row and the field's soil samples.
#include <string>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/jb_grupper.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/ravn/null_record.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravn/ravn_tables.h"
#include "fieldplan/ravn/ravn_values.h"
#include "fieldplan/ravn/sub_field_values.h"

namespace kv {

namespace {

template <class T> T& FieldBuffer(ODBCTableNo table) {
    T* buffer = BufferOf<T>(SlotOfTable(table));
    if (buffer == nullptr)
        throw EKvFatalErr(std::string("RAVN-konvertering: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *buffer;
}

// The first year a year table holds, as far back as a search may go.
int32_t FirstYearOf(ODBCTableNo table) {
    return FieldBuffer<TDBBYear>(table).FirstYear();
}

} // namespace

std::string TRavnConversion::WmtRemarkText(int32_t remarkId, int32_t year) {
    auto rec = NullRecord<fr::TRec_M_WMT_BEMAERK>(M_WMT_BEMAERK);
    rec.DMBEM_ID = remarkId;
    rec.DMBEM_HOSTAAR = year;
    int32_t index = 0;
    if (IsMissingInt(remarkId) || FieldBuffer<TDBBWMT_Bemaerk>(M_WMT_BEMAERK).Find(&rec, index))
        return "";
    return WmtRemarkText(rec);
}

bool TRavnConversion::ConvertFieldBlock(const fr::TRec_M_DELMARKAAR& subFieldYear) {
    TCurrentSubField& sub = Context.CurrentSubField;
    const int32_t year = Context.HostAar;
    const std::string& member = Context.EjendomId;
    sub.DelmarkAar = subFieldYear;
    sub.MrkID = LkMark(year, member, subFieldYear.DMA_DELMARK_ID);
    if (sub.MrkID <= 0) {
        if (sub.MrkID == -2)
            WriteConvLog(2, "Der er for mange marker på ejendommen: " + member);
        else
            WriteConvLog(4, "Ukendt fejl ved udtagning af MrkID på: " + member +
                                " returkode: " + std::to_string(sub.MrkID));
        return false;
    }
    if (KeyFigures == nullptr)
        KvSysError("Intern fejl: RAVN-konverteringen har ingen nøgletal");

    FieldBuffer<TDBBDelmark>(M_DELMARK).GetById(subFieldYear.DMA_DELMARK_ID, &sub.Delmark);
    SkafMarkAar(sub.MarkAar, sub.Delmark.DMK_MARK_ID, year, FirstYearOf(M_MARKAAR));
    sub.Mark = NullRecord<fr::TRec_M_MARK>(M_MARK);
    sub.Mark.MAR_ID = sub.Delmark.DMK_MARK_ID;
    int32_t index = 0;
    if (FieldBuffer<TDBBMark>(M_MARK).Find(&sub.Mark, index))
        throw EKvMissingData("RAVN-konvertering: marken " + std::to_string(sub.Delmark.DMK_MARK_ID) +
                             " findes ikke");
    sub.Bonitet = NullRecord<fr::TRec_M_BONITET>(M_BONITET);
    sub.Bonitet.BON_MARK_ID = sub.Mark.MAR_ID;
    SkafBonitet(sub.Bonitet, year, FirstYearOf(M_BONITET), 1);

    auto field = NullRecord<fr::TRec_AAD_MARKER>(AAD_MARKER);
    field.DAMRK_EJDID = sub.MrkID / 100;
    field.DAMRK_MRKID = sub.MrkID;
    field.DAMRK_MARKNR = RavnFieldNumber(sub.Mark.MAR_MARKNR, sub.Delmark.DMK_DELMARKNR);
    field.DAMRK_JORDTYPE = IntToRavn(sub.Bonitet.BON_JB_NUMMER);
    field.DAMRK_JBGRUPPE =
        IntToRavn(KeyFigures->ntJBGruppe_MaxN().Value(subFieldYear.DMA_DELMARK_ID, 0, year));
    const int32_t markAnv = IntToRavn(subFieldYear.DMA_WMT_MARKANV);
    field.DAMRK_MARKANV = markAnv == RavnMissing || WmtMarkAnv(markAnv) == RavnMissing ? 1 : markAnv;
    field.DAMRK_AREAL = RealToRavn(subFieldYear.DMA_AREAL);
    field.DAMRK_A_I_OPL = RealToRavn(subFieldYear.DMA_WMT_A_I_OPL);
    field.DAMRK_EJERFORHOLD = IntToRavn(sub.MarkAar.MAA_STATUS);
    field.DAMRK_DRAEN_AREAL = RealToRavn(subFieldYear.DMA_WMT_DRAEN_AREAL);
    PutFieldText(field.DAMRK_BEMAERK, WmtRemarkText(subFieldYear.DMA_WMT_BEMAERK_ID, year));
    field.DAMRK_MARKBLOK = IntToRavn(subFieldYear.DMA_KORTBLOKNR);
    Buffers.Existing(AAD_MARKER).Insert(&field);

    // Soil samples of every year go into every year.
    auto& analyses = FieldBuffer<TDBBJordbundsAnalyse>(M_JORDBUNDSANALYSE);
    for (int32_t i = 1; i <= analyses.RecCount(); ++i) {
        fr::TRec_M_JORDBUNDSANALYSE analysis;
        analyses.Get(i, &analysis);
        if (!SoilAnalysisBelongs(analysis, sub.Mark.MAR_ID, sub.Delmark.DMK_DELMARKNR))
            continue;
        const int32_t date = DateRecToRavnDate(analysis.JAN_DATO);
        const int32_t prId = LkJordbundsproeve(year, member, date);
        if (prId == -2) {
            WriteConvLog(2, "Der er for mange jordbundsprøver på marken: " +
                                FieldText(subFieldYear.DMA_NAVN) + " på ejendommen: " + member);
            continue;
        }
        if (prId <= 0) {
            WriteConvLog(3, "Ukendt fejl ved udtagning af PrID på mark: " + SubFieldLabel() +
                                " returkode: " + std::to_string(prId));
            continue;
        }
        const fr::TRec_AAD_JBPROEVE sample{sub.MrkID, prId, date};
        Buffers.Existing(AAD_JBPROEVE).Insert(&sample);
        for (const auto& [parameter, value] : SoilAnalysisValues(analysis)) {
            const fr::TRec_AAD_JBANALYSE row{sub.MrkID, prId, parameter, value};
            Buffers.Existing(AAD_JBANALYSE).Insert(&row);
        }
    }
    return true;
}

} // namespace kv
