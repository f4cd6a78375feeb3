/*
 * Works out both efficiencies from the arguments alone, one over three columns, the other for a
 * single column with no figure unless the result is finite.
 */
#include "evledger/reports/plant_efficiency.h"

#include <cmath>

namespace kv {

ColumnValues PlantEfficiency(const ColumnValues& produced, const ColumnValues& supplied) {
    ColumnValues values{0, 0, 0};
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (supplied[c] == 0)
            break;
        values[c] = produced[c] * 100 / supplied[c];
    }
    return values;
}

std::optional<double> CorrectedPlantEfficiency(const CorrectedEfficiencyInput& in) {
    // With grazing 3040, manure 8320 and a requirement of 70: 2584 + 8320 = 10904, of which 30 %
    // is 3271.2. A supply of 23810 becomes 20538.8.
    const double supply = in.supplied - (in.grazing * 0.85 + in.manure) * (100 - in.manureRequirement) / 100 -
                          (100 - in.otherRequirement) * in.otherOrganic / 100;
    if (supply == 0 || !std::isfinite(supply))
        return std::nullopt;
    // A supply very near 0 can still overflow the quotient, hence the second check.
    const double value = in.produced * 100 / supply;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kv
