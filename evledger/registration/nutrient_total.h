// One nutrient's total of a Kons row from the Detail lines and the Sum lines, rounded to whole kg
// where the area rounds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

// Where an area rounds a nutrient total to whole kg on the way: the Detail's protein sum before
// it becomes N, and N before the Sum lines' kg are added. Any other Detail sum is whole kg first,
// the Sum lines' sum is whole kg, and the total is whole kg last.
struct TTotalRounding {
    bool proteinWholeFirst;
    bool nitrogenWholeBeforeSum;
};

// The Detail's aggregate (kg protein made kg N when nitrogen) plus, when given, the Sum lines'
// aggregate, rounded as stated; each step raises ERangeError naming field when it does not fit.
int64_t NutrientTotal(double detail, std::optional<double> sum, bool nitrogen, TTotalRounding rounding,
                      const std::string& field);

} // namespace kv
