// The table catalogue: every table's number, name, record layout, key and SQL texts, per schema generation.
//
// A deliverable is built for one schema generation and names it once, usually as a
// TCatalogueGeneration it keeps (constexpr, no state beyond the number):
//
//     constexpr kv::TCatalogueGeneration Catalogue{kv::TSchemaGeneration::Gen6};
//     Catalogue.RecordSize(kv::M_MARKAFGR);          // 500
//     const kv::TTableLayout* l = Catalogue.Layout(kv::M_MIDDEL);   // nullptr: not in generation 6
//
// Its records are the structs of "datalayer/catalogue/table_records.h": kv::gen6::TRec_M_MARKAFGR
// is the record of M_MARKAFGR in generation 6. Table numbers are the same in every generation;
// a number the generation does not carry (or one above 431) has no layout, record size 0 and no
// texts. Everything here is constant data: no allocation, no locks.
#pragma once

#include "datalayer/catalogue/odbc_table_no.h"

#include <cstdint>
#include <span>

namespace kv {

enum class TSchemaGeneration : uint8_t { Gen1 = 1, Gen2, Gen3, Gen4, Gen5, Gen6 };

// The generation whose layouts the catalogue's canonical record sizes and keys describe.
inline constexpr TSchemaGeneration CanonicalGeneration = TSchemaGeneration::Gen2;
inline constexpr int SchemaGenerationCount = 6;

enum class TColumnType : uint8_t { Char, Integer, Double, Date, Timestamp, Memo };

// What the fetch and write preparation do with a column: texts lose their trailing blanks
// (and are blank-padded before a write); a single-character column keeps its byte as stored.
enum class TTrimKind : uint8_t { NotText, Trimmed, Kept };

struct TColumnDesc {
    const char* Name;
    TColumnType Type;
    uint16_t Width;  // n of char(n), m of a memo; 0 for the other types
    uint32_t Offset; // of the field in the record
    uint32_t Size;   // of the field: n+1, m+1, 4, 8, 6 or 16
    TTrimKind Trim;
};

// One table's record layout in the generations that share it.
struct TTableLayout {
    ODBCTableNo Table;
    uint16_t Id; // index of the layout among all layouts
    const char* Name;
    const char* Prefix; // the column prefix in these generations
    int32_t RecordSize;
    std::span<const TColumnDesc> Columns;   // in record order, which is the database's column order
    std::span<const uint16_t> Key;          // column indices in index order; empty for a keyless table
    std::span<const uint16_t> KeyCondition; // column indices of the keyed delete and update condition
    // Column indices in record order, so that a check of every row visits only the columns it is about.
    std::span<const uint16_t> Dates;   // the dates and time stamps
    std::span<const uint16_t> Trimmed; // the texts kept without trailing blanks (TTrimKind::Trimmed)
};

enum class TSqlDialect : uint8_t { Access, Other };

// nullptr for a number the generation does not carry.
const TTableLayout* FindTableLayout(TSchemaGeneration gen, ODBCTableNo table);
// The record size of the table in the generation; 0 outside its table set.
int32_t ODBCRecordSize(TSchemaGeneration gen, ODBCTableNo table);
// The generation's tables in ascending number.
std::span<const ODBCTableNo> GenerationTables(TSchemaGeneration gen);

// "create table T (...)": Access writes double, timestamp, memo; the other dialect double
// precision, timestamp, text.
const char* CreateTableText(const TTableLayout& layout, TSqlDialect dialect);
// "create index T_I1 on T (...)" on the key columns; nullptr for a keyless table.
const char* CreateIndexText(const TTableLayout& layout);
// "drop table T " (with its trailing blank).
const char* DropTableText(const TTableLayout& layout);

// Indexed by table number, for every number 0-431: names, and the prefixes of the catalogue
// (a generation may differ: its layout's Prefix holds).
extern const char* const ODBCTableNames[ODBCTableCount];
extern const char* const ODBCTablePrefixes[ODBCTableCount];

// The catalogue as one deliverable sees it.
class TCatalogueGeneration {
public:
    constexpr explicit TCatalogueGeneration(TSchemaGeneration gen) : gen_(gen) {}

    constexpr TSchemaGeneration Generation() const { return gen_; }
    bool Carries(ODBCTableNo table) const { return FindTableLayout(gen_, table) != nullptr; }
    const TTableLayout* Layout(ODBCTableNo table) const { return FindTableLayout(gen_, table); }
    int32_t RecordSize(ODBCTableNo table) const { return ODBCRecordSize(gen_, table); }
    std::span<const ODBCTableNo> Tables() const { return GenerationTables(gen_); }
    // nullptr outside the table set.
    const char* TableName(ODBCTableNo table) const;

private:
    TSchemaGeneration gen_;
};

} // namespace kv
