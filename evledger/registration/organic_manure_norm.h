// The organic manure types' norm values as the lines of manure bought and sold take them.
#pragma once

#include <string>
#include <vector>

#include "evledger/registration/nutrient_norms.h"

namespace kv {

class TDataSet;

// The norm fields in the order the cache holds them: kg per ton ex storage of the seven
// nutrients, kg N per DE, the manure group and the N effects of years 1 and 2.
std::vector<std::string> OrganicManureNormFields();
// The type's N effects of years 1 and 2 into the line's calculated fields
// cf_<tag>_n_virkning_aar1_pct and cf_<tag>_n_virkning_aar2_pct.
void ShowOrganicManureEffects(TDataSet& line, const std::string& tag, const TNutrientNorms::TRow& row);
// The type's norm values and level into the line's fields f_<tag>_….
void CopyOrganicManureNorm(TDataSet& line, const std::string& tag, const TNutrientNorms::TRow& row);

} // namespace kv
