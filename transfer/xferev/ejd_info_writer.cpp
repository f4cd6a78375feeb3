// The property record of a transfer run.
#include "transfer/xferev/ejd_info_writer.h"

#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "fieldplan/transferfigures/be_index.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {

// Exports a single record for the property. Fill looks up the information row valid for the
// harvest year, copies the municipality and land areas from it, and adds two treatment indexes
// from the shared transfer figures. The record is appended with or without such a row, so a
// missing row does not lead to an empty table.
TEjdInfotoEv::TEjdInfotoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures)
    : TEvFileWriter(std::move(fileName), aar, sizeof(TEjendomInfoRec), "EjendomInfo", XferevFields(0)),
      figures_(figures) {}

std::string TEjdInfotoEv::FallbackText() const {
    return "Ukendt fejl ved eksport af ejendomsdata for ejendom %0:s";
}

void TEjdInfotoEv::Fill() {
    TEjendomInfoRec rec{};
    fr::TRec_M_EJENDOMINFO info;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_EJENDOMINFO, &info);
    // The record is both search key and result: the year goes in here and the row found comes back
    // in it. It must be set after InitRecord, which would overwrite it.
    info.EIF_GYLDIGFRA = Aar();
    int32_t index = 0;
    // FindValidFrom answers true when no row is valid: the areas then stay 0.
    if (!TableBuffer<TDBBEjendomInfo>(M_EJENDOMINFO).FindValidFrom(&info, index)) {
        rec.KommuneNr = info.EIF_KOMMUNENR;
        rec.JordEjet = info.EIF_JORDEJET;
        rec.JordForpagtet = info.EIF_JORDFORPAGTET;
        rec.JordBortforpagtet = info.EIF_JORDBORTFORPAGTET;
    }
    const TntBeIndexAfgrResult index2 = figures_.ntBeIndexEjendom().Value(TBehandlingsFilter::Alle, Aar());
    rec.BIFlyvehavre = index2.BIFlyvehavre;
    rec.BIKvik = index2.BIKvik;
    Append(&rec, 1);
}

} // namespace kv
