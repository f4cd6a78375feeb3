// Which catalogue tables each kind of database holds, and the rows that record its structure version.
//
// The kinds are the suite's databases by their data-source names: menudb, opsdb, m_norm, markdb,
// impexp, wmt_fra (the RAVN conversion's source), wmt_til (the RAVN target) and pocksync (the
// handheld's transfer database). A kind's tables
// in one generation are those of its list that the generation carries. The version rows are
// what an empty database of the kind holds at the current structure versions; every column a
// row does not name holds its missing-value marker.
#pragma once

#include "datalayer/catalogue/catalogue.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kv {

struct TKindRowValue {
    const char* Column;
    const char* Value; // as text: a decimal number for integer and double columns
};

struct TKindVersionRow {
    ODBCTableNo Table;
    std::span<const TKindRowValue> Values;
    uint8_t Generations; // bit g-1 for each generation g whose databases hold these values
};

struct TDatabaseKind {
    const char* Name;
    std::span<const ODBCTableNo> Tables; // ascending, over all generations
    std::span<const TKindVersionRow> VersionRows;
};

std::span<const TDatabaseKind> DatabaseKinds();
// nullptr for an unknown name (the names are matched exactly).
const TDatabaseKind* FindDatabaseKind(std::string_view name);
// The kind's tables that the generation carries, ascending.
std::vector<ODBCTableNo> DatabaseTables(const TDatabaseKind& kind, TSchemaGeneration gen);
// The version rows of an empty database of the kind in the generation. Nothing when the
// generation carries one of the kind's version tables but the catalogue gives no row of it for
// that generation: its structure version is not known.
std::optional<std::vector<const TKindVersionRow*>> VersionRows(const TDatabaseKind& kind,
                                                               TSchemaGeneration gen);

} // namespace kv
