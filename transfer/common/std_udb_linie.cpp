// Looking up a standard yield line and its yield type.
#include "transfer/common/std_udb_linie.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_classes_var.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/host_aar.h"

namespace kv {

// Finds a yield line and its yield type by three look-ups that build on each other. The crop norm
// for HostAarStart(year) gives the norm time id; with the reference and the type number that finds
// the line, and the same id then selects the yield type. Missing data in any step gives false,
// while other exceptions pass through.
bool StdUdbLinieOpslag(const std::string& stdAfgrRef, int32_t udbTypeNr, int32_t year,
                       fr::TRec_M_STDUDBLINIE& key, fr::TRec_M_UDBTYPE& udbType) {
    PutFieldText(key.SUL_STDAFGRREF, stdAfgrRef);
    try {
        fr::TRec_M_STDAFGR saf;
        RequiredBufferOf<TDBBStdAfgr>(M_STDAFGR, "StdUdbLinieOpslag")
            .FindNorm(stdAfgrRef, HostAarStart(year), &saf);
        key.SUL_STDAFGRTID = saf.SAF_NORMTID;
        key.SUL_UDBTYPENR = udbTypeNr;
        // The search works on a copy, so a failed one leaves in key just the three search fields.
        fr::TRec_M_STDUDBLINIE line = key;
        int32_t index = 0;
        // Find returns true when there is no such line.
        if (RequiredBufferOf<TDBBStdUdbLinie>(M_STDUDBLINIE, "StdUdbLinieOpslag").Find(&line, index))
            throw EKvMissingData("StdUdbLinie ikke fundet: " + stdAfgrRef + ", " + std::to_string(udbTypeNr));
        fr::TRec_M_UDBTYPE found;
        RequiredBufferOf<TDBBUdbType>(M_UDBTYPE, "StdUdbLinieOpslag")
            .GetByNormNo(udbTypeNr, key.SUL_STDAFGRTID, &found);
        // Assigned only after the last look-up, so udbType is unchanged when the result is false.
        key = line;
        udbType = found;
        return true;
    } catch (const EKvMissingData&) {
        return false;
    }
}

} // namespace kv
