// The consumptions of a field crop as the writers read them: each with its package and treatment.
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

struct TCropConsumption {
    fr::TRec_M_MARKFORBRUG Forbrug;
    fr::TRec_M_MARKFORBRUGSPAKKE Pakke;
    fr::TRec_M_BEHANDLING Behandling;
};

// The consumptions of the crop (id mafId at position mafPos of year) whose package type is in
// mask, by treatment, package and consumption.
std::vector<TCropConsumption> CropConsumptions(int32_t mafId, int32_t mafPos, int32_t mask, int32_t year);

} // namespace kv
