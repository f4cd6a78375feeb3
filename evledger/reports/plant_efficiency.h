// The two plant-production efficiencies of the stable and field balance, per column (column 1 is
// the current period): crops produced against the supply to the field, and for nitrogen the
// same against the supply less the manure nitrogen that need not be utilised.
#pragma once

#include <array>
#include <optional>

namespace kv {

using ColumnValues = std::array<double, 3>;

// Produced × 100 / supplied for columns 1, 2, 3 in that order. A supply of 0 ends the
// computation: that column and the older ones after it stay 0 (printed empty).
ColumnValues PlantEfficiency(const ColumnValues& produced, const ColumnValues& supplied);

// One column's corrected figure: the supply less the manure applied and 85 % of the manure
// deposited while grazing, each counting with the share not required to be utilised, and less
// that share of the other organic fertiliser. Empty when the corrected supply is 0.
struct CorrectedEfficiencyInput {
    double produced = 0;
    double supplied = 0;
    double grazing = 0; // manure deposited while grazing
    double manure = 0;  // manure applied (computed)
    double otherOrganic = 0;
    double manureRequirement = 0; // % of the manure's N required to be utilised
    double otherRequirement = 0;  // the same for other organic fertiliser
};
std::optional<double> CorrectedPlantEfficiency(const CorrectedEfficiencyInput& in);

} // namespace kv
