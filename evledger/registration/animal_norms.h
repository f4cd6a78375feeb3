// The animal norm rows the animal areas read: the nutrient percentages of the live weight of
// each animal valid in the period, and the look-up column of the animal.
#pragma once

#include <string>
#include <vector>

#include "evledger/registration/nutrient_norms.h"

namespace kv {

class TClientDataSet;
class TdmNormerHusdyr;
class TField;

// The seven percentage fields of the animal norms, N to Zn.
const std::vector<std::string>& AnimalPctFields();
TNutrientNorms AnimalNorms();
// The "Art" look-up of a line's animal id.
TField& AddAnimalLookup(TClientDataSet& lines, TdmNormerHusdyr& normer, const std::string& name,
                        const std::string& keyField, int tag);

} // namespace kv
