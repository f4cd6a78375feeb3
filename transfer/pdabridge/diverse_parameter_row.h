// A row of M_DIVERSEPARAMETRE as the transfer writes its marks and links: the property's, of a
// group, number and plan, stamped now.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

fr::TRec_M_DIVERSEPARAMETRE DiverseParameterRow(const std::string& member, int32_t group, int32_t number,
                                                int32_t plan, const std::string& text, double value);

} // namespace kv
