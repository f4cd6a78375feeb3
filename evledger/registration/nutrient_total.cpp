// One nutrient's total of a Kons row.
#include "evledger/registration/nutrient_total.h"

#include "evledger/registration/registration_area.h"

namespace kv {

int64_t NutrientTotal(double detail, std::optional<double> sum, bool nitrogen, TTotalRounding rounding,
                      const std::string& field) {
    double v = nitrogen && !rounding.proteinWholeFirst ? detail : double(KonsInteger(detail, field));
    if (nitrogen) {
        v /= 6.25; // kg protein to kg N
        if (rounding.nitrogenWholeBeforeSum) {
            v = double(KonsInteger(v, field));
        }
    }
    if (sum) {
        v += double(KonsInteger(*sum, field));
    }
    return KonsInteger(v, field);
}

} // namespace kv
