// The handheld's template databases kvMarkPDA.mdb and PDANorm.mdb, read from their text file
// (handheld_templates.txt) and written as empty SQLite databases.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::pocksync {

struct TTemplateColumn {
    std::string Name;
    std::string SqlType; // integer, double precision, date, timestamp, char(n)
};

struct TTemplateTable {
    std::string Name;
    std::vector<TTemplateColumn> Columns;
};

struct TTemplateDatabase {
    std::string File;
    std::vector<TTemplateTable> Tables;
};

// Raises EKvUtilError naming the line of the first fault (an unknown word, a type, a table
// outside a database or left open, a name given twice).
std::vector<TTemplateDatabase> ReadHandheldTemplates(const std::filesystem::path& textFile);

// Each database as folder/<file>, replaced whole; raises EKvUtilError or an SQLite error, the
// files already there then as they were.
void WriteHandheldTemplates(const std::vector<TTemplateDatabase>& databases,
                            const std::filesystem::path& folder);

} // namespace kv::pocksync
