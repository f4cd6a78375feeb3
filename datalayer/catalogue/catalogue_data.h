// The generated arrays behind catalogue.h and database_kinds.h; only the catalogue's own sources use them.
#pragma once

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/database_kinds.h"

#include <cstdint>

namespace kv::catalogue_data {

extern const TTableLayout Layouts[];
// Layout index of each table per generation (index 0 is generation 1); -1 outside the set.
extern const int16_t GenerationLayouts[SchemaGenerationCount][ODBCTableCount];
extern const std::span<const ODBCTableNo> GenerationTableLists[SchemaGenerationCount];

// Indexed by layout index.
extern const char* const CreateTextsAccess[];
extern const char* const CreateTextsOther[];
extern const char* const CreateIndexTexts[]; // nullptr for a keyless layout
extern const char* const DropTexts[];

extern const std::span<const TDatabaseKind> DatabaseKindList;

} // namespace kv::catalogue_data
