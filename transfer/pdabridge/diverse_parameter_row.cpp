/*
 * Builds one M_DIVERSEPARAMETRE record in memory and returns it by value; storing it is left to
 * the caller.
 */
#include "transfer/pdabridge/diverse_parameter_row.h"

#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

fr::TRec_M_DIVERSEPARAMETRE DiverseParameterRow(const std::string& member, int32_t group, int32_t number,
                                                int32_t plan, const std::string& text, double value) {
    fr::TRec_M_DIVERSEPARAMETRE rec{};
    // Comes before the assignments, which would otherwise be overwritten; a column not set below
    // keeps the value given here.
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_DIVERSEPARAMETRE, &rec);
    PutFieldText(rec.DVP_EJENDOM_ID, member);
    rec.DVP_PARAMETERGRUPPE = group;
    rec.DVP_PARAMETERNR = number;
    rec.DVP_PLANNR = plan;
    SetOptIdStamp(M_DIVERSEPARAMETRE, &rec);
    PutFieldText(rec.DVP_TEKST, text);
    rec.DVP_VAERDI = value;
    return rec;
}

} // namespace kv
