// Rows of a demo text file: the table, then column=value pairs, separated by tabs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datalayer/catalogue/catalogue.h"

namespace kv {

struct TDemoRow {
    ODBCTableNo Table;
    std::vector<uint8_t> Record; // the generation's layout; columns not named are missing
};

// Lines beginning with '#' and blank lines are skipped. Values: integers, reals with a point,
// dates yyyy-mm-dd, timestamps yyyy-mm-dd hh:mm:ss, texts (UTF-8, stored as Windows-1252, at most
// the column's width). False with "<file>:<line>: <reason>" in error on the first bad line.
bool LoadDemoRows(const std::filesystem::path& file, const TCatalogueGeneration& catalogue,
                  std::vector<TDemoRow>& rows, std::string& error);

} // namespace kv
