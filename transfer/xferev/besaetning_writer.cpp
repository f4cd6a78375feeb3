// The livestock records of a transfer run.
#include "transfer/xferev/besaetning_writer.h"

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

// Exports the livestock holdings of the harvest year, one record for each. Fill reads the holdings
// by position, finds the production parameters of the livestock type as of the harvest-year start,
// and adds two computed figures from the shared transfer figures. The parameters give the category
// and stand in for weights the holding leaves to the norm.
TBesatoEv::TBesatoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures)
    : TEvFileWriter(std::move(fileName), aar, sizeof(TBesaetningRec), "BesaetningsListe", XferevFields(2)),
      figures_(figures) {}

std::string TBesatoEv::FallbackText() const {
    return "Ukendt fejl ved eksport af besætningsdata for ejendom %0:s";
}

void TBesatoEv::Fill() {
    auto& holdings = TableBuffer<TDBBHusdyrHold>(M_HUSDYRHOLD);
    auto& params = TableBuffer<TDBBHusdyrProdParam>(M_HUSDYRPRODPARAM);
    const TDateRec start = HostAarStartOrMissing(Aar());
    const int32_t n = holdings.RecCountForYear(Aar());
    for (int32_t i = 1; i <= n; ++i) {
        fr::TRec_M_HUSDYRHOLD h;
        holdings.Get(i, Aar(), &h);
        // A livestock type without production parameters at the harvest-year start fails the
        // writer: its category and default weights are unknown.
        fr::TRec_M_HUSDYRPRODPARAM p;
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_HUSDYRPRODPARAM, &p);
        params.GetByNormNo(h.HDH_HUSDYRTYPE_ID, start, &p);
        TBesaetningRec rec{};
        rec.HusdyrType = h.HDH_HUSDYRTYPE_ID;
        rec.Staldsystem = h.HDH_STALDSYSTEMNR;
        // HDH_ANTAL counts in tenths: 1250 goes out as 125.
        rec.AntalAarsdyr = UndefDivInts(h.HDH_ANTAL, 10);
        // IsNormFloat marks a weight that is left to the norm; then the type's default is
        // exported. Any other value is the holding's own and goes out unchanged, and the two
        // weights are decided separately.
        rec.Indgangsvaegt = IsNormFloat(h.HDH_PRODPARAM1) ? p.HPP_PARAM1DEF : h.HDH_PRODPARAM1;
        rec.Afgangsvaegt = IsNormFloat(h.HDH_PRODPARAM2) ? p.HPP_PARAM2DEF : h.HDH_PRODPARAM2;
        // The sign is dropped, so -40 and 40 both go out as 40.
        rec.GraesPct = UndefAbsInt(figures_.ntGraesPctPrHusdyrHold().Value(h.HDH_ID, ""));
        rec.ProdKategori = p.HPP_PRODKATEGORI;
        rec.AntalDE = figures_.Engine().ntDEModtag().Value(h.HDH_ID, Aar());
        // Each holding gives one record, so n is exactly the room needed. With no holdings nothing
        // is appended, and the base class removes the file.
        Append(&rec, n);
    }
}

} // namespace kv
