// Writes the C++ sources of the catalogue library from the checked catalogue.
#pragma once

#include "tools/catalogue_gen/catalogue_model.h"

#include <map>
#include <string>
#include <vector>

namespace kv::catgen {

// File name (relative to the output folder) to content.
using TGeneratedFiles = std::map<std::string, std::string>;

// odbc_table_no.h, table_records.h, table_records_check.cpp, catalogue_layouts.cpp,
// catalogue_sql.cpp and database_kinds_data.cpp.
TGeneratedFiles WriteCatalogueSources(const TCatalogue& cat, const std::vector<TResolvedLayout>& layouts);

// The create text of a layout in the Access dialect (access) or the other one.
std::string CreateTableSql(const TResolvedLayout& l, bool access);

} // namespace kv::catgen
