// The fertiliser records of a transfer run.
#include "transfer/xferev/hand_goed_writer.h"

#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_afgr_list.h"
#include "fieldplan/keyfigures/norm_data.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "transfer/common/units.h"
#include "transfer/xferev/crop_consumptions.h"
#include "transfer/xferev/left_out_log.h"

namespace kv {

namespace {

// Exports the commercial fertiliser given to the year's crops, one record for each consumption
// whose norm is found. Fill walks the engine's shared crop list, reads the consumptions that match
// this mask, and turns quantity and product contents into nutrient amounts for the treated area.
// Consumptions without a norm go to the left-out log. Unlike the pesticide writer it does not load
// the list, so that must have happened for the same year beforehand.
constexpr int32_t MaskHandelsgoedning = 32;

} // namespace

THandGoedToEv::THandGoedToEv(std::string fileName, int32_t aar, TKeyFigureEngine& engine,
                             const TXferevLog& log)
    : TEvFileWriter(std::move(fileName), aar, sizeof(THusDGoednRec), "HandelGdnListe", XferevFields(4)),
      engine_(engine), log_(log) {}

std::string THandGoedToEv::FallbackText() const {
    return "Ukendt fejl ved eksport af handelsgødningsdata for ejendom %0:s";
}

void THandGoedToEv::Fill() {
    // The crop list as the field writer left it for this year.
    TMarkAfgrList& list = engine_.MarkAfgrListe();
    auto& crops = TableBuffer<TDBBMarkAfgr>(M_MARKAFGR);
    auto& products = TableBuffer<TDBBHandGdn>(M_HANDGDN);
    const TDateRec start = HostAarStart(Aar());
    TLeftOutLog leftOut(
        log_, "\r\n\r\nFølgende handelsgødning blev ikke overført: \r\n\r\nMarknr\tBeh.Dato \tEmne       "
              "\tÅrsag\r\n------\t---------\t-----------\t-----\r\n");
    const int32_t n = list.Count();
    for (int32_t i = 1; i <= n; ++i) {
        const TMarkAfgrRow& row = list.Get(i);
        fr::TRec_M_MARKAFGR crop;
        crops.Get(row.MafNo, Aar(), &crop);
        for (const auto& [mfb, pakke, beh] :
             CropConsumptions(crop.MAF_ID, row.MafNo, MaskHandelsgoedning, Aar())) {
            double quantity = mfb.MFB_MAENGDE;
            const TNormData norm = SkafNormData(engine_, 30, quantity, false, pakke.MFP_FORBRUGSTYPENR, start,
                                                mfb.MFB_FORBRUGSSPEC, FieldText(mfb.MFB_FORBRUGSTYPEREF), "");
            // This must come before the product is read below, since norm.Index is the position
            // used there.
            if (IsMissingInt(norm.Index)) {
                leftOut.MissingNorm(list.MarkNr(i), list.DelmarkNr(i), beh.BHD_DATO,
                                    pakke.MFP_FORBRUGSTYPENR);
                continue;
            }
            // A fresh, zeroed record for each consumption, so nothing carries over from the one
            // before.
            THusDGoednRec rec{};
            // A dated treatment starts and ends on its day and takes its year from that date. One
            // without a date is placed at the harvest-year start and given the writer's own year,
            // so it is still exported.
            if (!IsMissingDate(beh.BHD_DATO)) {
                rec.StartDato = rec.SlutDato = beh.BHD_DATO;
                rec.Aar = DatoAar(beh.BHD_DATO);
            } else {
                rec.StartDato = rec.SlutDato = start;
                rec.Aar = Aar();
            }
            fr::TRec_M_HANDGDN hag;
            products.Get(norm.Index, &hag);
            // The quantity is converted from the norm's unit once, and all six nutrients are
            // worked out from this figure.
            const double kg = ConvertUnit(norm.Enhed, 1, quantity);
            // Contents are percentages and the quantity is for each unit of area: content 27, 400
            // kg and area 5 give 27 * 400 = 10800, and a hundredth of that times 5 is 540 kg.
            const auto nutrient = [&](double content) {
                return UndefPctOf(beh.BHD_AREAL, UndefMul(content, kg));
            };
            rec.NKg = nutrient(hag.HAG_N_INDHOLD);
            rec.PKg = nutrient(hag.HAG_P_INDHOLD);
            rec.KKg = nutrient(hag.HAG_K_INDHOLD);
            rec.MgKg = nutrient(hag.HAG_MG_INDHOLD);
            rec.CuKg = nutrient(hag.HAG_CU_INDHOLD);
            rec.SKg = nutrient(hag.HAG_S_INDHOLD);
            rec.Termin = crop.MAF_TERMIN;
            rec.AndenOrgGdn = 0;
            // The manure writer uses the same record layout, where type 3 is an application to a
            // crop.
            rec.HaendType = 3;
            rec.AntalDE = MissingFloat;
            rec.DelmarkNr = list.DelmarkNr(i);
            rec.MarkNr = list.MarkNr(i);
            // Set to missing because the zeros from the record's initialisation would read as real
            // figures.
            rec.ZnKg = rec.UdnyttelsesKrav = rec.EftervirkningsKrav = MissingFloat;
            // Ten is only the starting room; further records are added to the table as they come.
            Append(&rec, 10);
        }
    }
}

} // namespace kv
