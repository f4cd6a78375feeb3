// What the crop and the livestock norm tables share: the seven nutrients in the order of their
// columns, their percent contents, and a table's indexes by name and by level.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "evledger/norms/norm_table.h"

namespace kv {

// The nutrients as the column names spell them, and as the captions do.
inline constexpr std::array<const char*, 7> kNutrients = {"n", "p", "k", "mg", "s", "cu", "zn"};
inline constexpr std::array<const char*, 7> kNutrientLabels = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};

// Copper and zinc, from this index on, are held in mg where the others are in g.
inline constexpr std::size_t kFirstTraceElement = 5;

// The contents per kg dry matter of the seven nutrients, f_<tag>_gr_<nutrient>_pr_kg_ts (_mg_ for
// the trace elements); nitrogen as protein where the table holds it so.
std::vector<TField*> ContentsPerKgDryMatter(TNormTable& t, const char* format, bool nitrogenAsProtein);

// The columns f_<tag>_<nutrient>_pct of the nutrients from..to-1, captioned "Procentvis indhold".
void PercentContents(TNormTable& t, std::size_t from, std::size_t to, const char* format, double max);

// The indexes idx_alfa (by nameField) and idx_niveau (by level, then nameField).
void AlfaAndLevelIndexes(TNormTable& t, const std::string& nameField);

} // namespace kv
