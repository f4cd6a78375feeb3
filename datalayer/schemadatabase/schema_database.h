// Empty SQLite databases of every kind, made from the catalogue, and the catalogue listing of a generation.
#pragma once

#include "datalayer/catalogue/database_kinds.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace kv {

// Creates file as a new SQLite database holding the kind's tables of the generation (ascending,
// columns in record order, with their indexes; the other dialect's texts) and its version rows.
// The file must not exist; it is written under a temporary name and renamed, so a failure
// leaves nothing behind. Returns false with the reason in error.
bool CreateSchemaDatabase(const TDatabaseKind& kind, TSchemaGeneration gen, const std::filesystem::path& file,
                          std::string& error);

// One line per column of every table of the generation: number, table, record size, column,
// offset, type (char(n), memo(m), integer, double, date, timestamp), separated by tabs.
void WriteGenerationListing(TSchemaGeneration gen, std::ostream& out);

} // namespace kv
