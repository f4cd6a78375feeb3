// Evledger's property and norm databases as data: the tables, indexes and delivered rows of the
// schema files, and empty databases made from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace kv {

enum class EvDatabase { Property, Norm };

// The folder name of a database's files: "ev" or "ev_norm".
const char* EvDatabaseFolder(EvDatabase db);

enum class EvColumnType { Counter, Integer, Smallint, Byte, Double, Boolean, DateTime, Text, Memo };

struct EvColumn {
    std::string Name;
    EvColumnType Type = EvColumnType::Integer;
    int Size = 0; // characters of a text column
    bool NotNull = false;
    bool Key = false;
};

struct EvIndex {
    std::string Name;
    bool Unique = false;
    std::vector<std::string> Columns;
};

struct EvTable {
    std::string Name;
    std::string File; // the schema file that defines it
    std::vector<EvColumn> Columns;
    std::vector<EvIndex> Indexes;

    const EvColumn* FindColumn(const std::string& name) const;
};

using EvValue = std::variant<std::int64_t, double, std::string>;

struct EvRow {
    std::string Table;
    std::vector<std::pair<std::string, EvValue>> Values;
};

struct EvSchema {
    std::vector<EvTable> Tables;
    std::vector<EvRow> Rows;

    const EvTable* FindTable(const std::string& name) const;
    // The row of tbl_diverse / tbl_norm_diverse named STRUKTURVERSION, as an integer; 0 without.
    int StructureVersion() const;
};

struct EvSchemaFile {
    const char* Database; // "ev" or "ev_norm"
    const char* Name;
    const char* Text;
};

// A fault in a schema file, as "<file>:<line>: <what>".
class EvSchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the files in the order given (names are compared without regard to case). Raises
// EvSchemaError at the first fault.
EvSchema ParseEvSchema(const std::vector<EvSchemaFile>& files);

// The files built into the program, in name order per database.
const std::vector<EvSchemaFile>& EmbeddedEvSchemaFiles();

// The parsed schema of a database from the built-in files (parsed once).
const EvSchema& EvDatabaseSchema(EvDatabase db);

// The CREATE TABLE and CREATE INDEX statements of a table, for SQLite.
std::string CreateTableSql(const EvTable& table);
std::vector<std::string> CreateIndexSql(const EvTable& table);

// Creates file as a new SQLite database with every table, index and row of the schema, through
// a temporary file and a rename, so a failure leaves nothing behind. The file must not exist.
// False with the reason in error.
bool CreateEvDatabase(const EvSchema& schema, const std::filesystem::path& file, std::string& error);
bool CreateEvDatabase(EvDatabase db, const std::filesystem::path& file, std::string& error);

} // namespace kv
