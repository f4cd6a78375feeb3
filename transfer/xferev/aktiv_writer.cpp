// The pesticide records of a transfer run.
#include "transfer/xferev/aktiv_writer.h"

#include <cstring>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "transfer/xferev/crop_consumptions.h"
#include "transfer/xferev/left_out_log.h"

namespace kv {

namespace {

// The pesticide consumption types, in the order they are listed.
constexpr int32_t PesticideMasks[] = {512, 0x8000, 0x2000, 2048};

} // namespace

// Exports the pesticide consumptions of the year's crops. Execute in the base class calls Fill,
// which loads the engine's shared crop list and passes each crop through AddConsumptions once for
// each pesticide mask. There the norm of each consumption supplies name and unit, and the record
// is appended; a consumption without a norm goes to the left-out log instead. AddConsumptions
// reads the same list by row number, so the list must be loaded for this year before it is called.
TAktivtoEv::TAktivtoEv(std::string fileName, int32_t aar, TKeyFigureEngine& engine, const TXferevLog& log)
    : TEvFileWriter(std::move(fileName), aar, sizeof(TAktivstofRec), "Aktivliste", XferevFields(5)),
      engine_(engine), log_(log) {}

std::string TAktivtoEv::FallbackText() const {
    return "Ukendt fejl ved eksport af aktivstoffer for ejendom %0:s";
}

void TAktivtoEv::Fill() {
    TMarkAfgrList& list = engine_.MarkAfgrListe();
    list.Load(Aar());
    TLeftOutLog leftOut(
        log_, "\r\n\r\nFølgende aktivstoffer blev ikke overført: \r\n\r\nMarknr\tBeh.Dato \tEmne       "
              "\tÅrsag\r\n------\t---------\t-----------\t-----\r\n");
    const int32_t n = list.Count();
    for (int32_t i = 1; i <= n; ++i) {
        // One record serves all masks and consumptions of the crop. The field numbers set here
        // stay, so AddConsumptions must set whatever differs between consumptions.
        TAktivstofRec rec{};
        rec.MarkNr = list.MarkNr(i);
        rec.DelmarkNr = list.DelmarkNr(i);
        rec.BehAreal = list.Areal(i);
        for (const int32_t mask : PesticideMasks)
            AddConsumptions(i, mask, rec, leftOut);
    }
}

void TAktivtoEv::AddConsumptions(int32_t row, int32_t mask, TAktivstofRec& rec, TLeftOutLog& leftOut) {
    TMarkAfgrList& list = engine_.MarkAfgrListe();
    const TMarkAfgrRow& r = list.Get(row);
    fr::TRec_M_MARKAFGR crop;
    // Read before the check below because the log message names the crop by its MAF_ID.
    TableBuffer<TDBBMarkAfgr>(M_MARKAFGR).Get(r.MafNo, Aar(), &crop);
    if (IsMissingInt(r.DelmarkAarIndex)) {
        engine_.NoegletalLog(Format(Translate("¤0 DelMark(år) ID %0:s Høstår %1:s findes ikke!"),
                                    {std::to_string(crop.MAF_ID), std::to_string(Aar())}));
        return;
    }
    const TDateRec start = HostAarStart(Aar());
    leftOut.NewHeading();
    for (const auto& [mfb, pakke, beh] : CropConsumptions(crop.MAF_ID, r.MafNo, mask, Aar())) {
        rec.BehAreal = beh.BHD_AREAL;
        rec.BehDato = beh.BHD_DATO;
        rec.ForbrugsType = pakke.MFP_FORBRUGSTYPENR;
        double maengde = mfb.MFB_MAENGDE;
        const std::string ref = FieldText(mfb.MFB_FORBRUGSTYPEREF);
        const TNormData norm = SkafNormData(engine_, 60, maengde, false, pakke.MFP_FORBRUGSTYPENR, start,
                                            mfb.MFB_FORBRUGSSPEC, ref, "");
        // Without a norm there is neither name nor unit to export, so only this consumption is
        // dropped and the loop goes on with the next.
        if (IsMissingInt(norm.Index)) {
            leftOut.MissingNorm(rec.MarkNr, rec.DelmarkNr, beh.BHD_DATO, pakke.MFP_FORBRUGSTYPENR);
            continue;
        }
        // The record is reused, so the name is cleared first: no tail of a longer earlier name may
        // follow a shorter one into the file.
        std::memset(rec.MiddelNavn, 0, sizeof rec.MiddelNavn);
        PutFieldText(rec.MiddelNavn, norm.Navn);
        rec.Enhed = norm.Enhed;
        // The norm number stands in the first six characters of the reference: "123   X" is cut to
        // "123   ", trimmed to "123" and gives 123. An empty or non-numeric text gives a missing
        // number, but the record is still written.
        std::string number = ref.substr(0, 6);
        TrimBlanks(number);
        int32_t normNr = MissingInt;
        rec.MiddelNormNr = TryStrToInt(number, normNr) ? normNr : MissingInt;
        // A missing quantity stays missing: it is no quantity times the area.
        rec.Maengde = UndefMul(maengde, rec.BehAreal);
        Append(&rec, 5);
    }
}

} // namespace kv
