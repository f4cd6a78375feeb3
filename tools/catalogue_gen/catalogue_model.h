// The table catalogue as the generator reads it from tables.cat, before and after resolving layouts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::catgen {

inline constexpr int TableCount = 432;
inline constexpr int GenerationCount = 6;

// Bit g-1 stands for schema generation g.
using TGenMask = uint8_t;

enum class TColType { Char, Integer, Double, Date, Timestamp, Memo };

struct TColumn {
    std::string Name;
    TColType Type = TColType::Integer;
    int Width = 0; // char n or memo m
    bool OneChar = false;
    int Line = 0;
};

// A column list as written: the canonical "columns" block or a "layout" block.
struct TLayoutBlock {
    TGenMask Gens = 0;
    std::optional<int> Size;
    std::string Prefix;                          // empty: the table's
    std::optional<std::vector<std::string>> Key; // empty optional: the table's
    std::vector<TColumn> Columns;
    int Line = 0;
};

struct TTable {
    int Number = -1;
    std::string Name;
    std::string Prefix;
    TGenMask Gens = 0;
    std::string Db;
    std::vector<std::string> Key; // empty: keyless
    bool HasKeyLine = false;
    std::vector<std::string> KeyCondition; // empty: the key
    TLayoutBlock Canonical;
    std::vector<TLayoutBlock> Variants;
    int Line = 0;
};

struct TRowValue {
    std::string Column;
    std::string Value;
};

struct TVersionRow {
    std::string Table;
    std::vector<TRowValue> Values;
    TGenMask Gens = 0; // the generations whose databases hold these values
    int Line = 0;
};

// Which tables one kind of database holds, and the rows that carry its structure version.
struct TDatabase {
    std::string Name;
    std::vector<std::string> Roles;
    std::vector<std::string> Tables;
    std::vector<std::string> Except;
    std::vector<TVersionRow> Rows;
    int Line = 0;
};

struct TCatalogue {
    std::string SourceName;
    std::vector<TTable> Tables;
    std::vector<TDatabase> Databases;
};

// One record layout as the generated code sees it: the columns of one table in some generations.
struct TResolvedLayout {
    int Id = 0;
    const TTable* Table = nullptr;
    const TLayoutBlock* Block = nullptr;
    TGenMask Gens = 0;
    std::string StructName;
    std::string Prefix;
    std::vector<std::string> Key;
    std::vector<std::string> KeyCondition;
    std::vector<int> Offsets;
    int RecordSize = 0;
};

} // namespace kv::catgen
