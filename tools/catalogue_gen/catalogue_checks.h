// Resolves every table's layouts per generation and checks the catalogue before any code is written.
#pragma once

#include "tools/catalogue_gen/catalogue_model.h"

#include <vector>

namespace kv::catgen {

// The record layout rule: each field at the next multiple of its alignment (char and memo 1,
// date 2, the others 4), the size rounded up to the largest alignment used.
int ColumnSize(const TColumn& c);
int ColumnAlignment(const TColumn& c);
int ComputeLayout(const std::vector<TColumn>& columns, std::vector<int>* offsets);

// The layouts in table order, the canonical one of a table first. Throws ECatalogueError with
// every fault found, one per line, each naming its place in the source.
std::vector<TResolvedLayout> ResolveAndCheck(const TCatalogue& cat);

// The table counts of generations 1 to 6.
inline constexpr int GenerationTableCounts[GenerationCount] = {421, 422, 354, 339, 290, 287};

} // namespace kv::catgen
