// Look-ups over the generated list of database kinds.
#include "datalayer/catalogue/database_kinds.h"

#include "datalayer/catalogue/catalogue_data.h"

#include <algorithm>

namespace kv {

std::span<const TDatabaseKind> DatabaseKinds() {
    return catalogue_data::DatabaseKindList;
}

const TDatabaseKind* FindDatabaseKind(std::string_view name) {
    for (const auto& k : catalogue_data::DatabaseKindList)
        if (name == k.Name)
            return &k;
    return nullptr;
}

std::vector<ODBCTableNo> DatabaseTables(const TDatabaseKind& kind, TSchemaGeneration gen) {
    std::vector<ODBCTableNo> out;
    for (ODBCTableNo t : kind.Tables)
        if (FindTableLayout(gen, t))
            out.push_back(t);
    return out;
}

std::optional<std::vector<const TKindVersionRow*>> VersionRows(const TDatabaseKind& kind,
                                                               TSchemaGeneration gen) {
    // Generation g has bit g - 1: generation 1 tests mask 1, generation 3 tests mask 4. This needs
    // the generations to be numbered from 1.
    const unsigned bit = 1u << (static_cast<unsigned>(gen) - 1);
    std::vector<const TKindVersionRow*> rows;
    for (const auto& row : kind.VersionRows) {
        if (!FindTableLayout(gen, row.Table))
            continue;
        if (row.Generations & bit) {
            rows.push_back(&row);
            continue;
        }
        // A row that lacks this generation's bit is passed over as long as another row of the same
        // table has it. With rows of masks 1 and 6 for one table, generation 2 skips the first and
        // takes the second. Generation 4 (mask 8) finds neither, and the whole result is nothing
        // instead of a shorter list.
        const bool given = std::any_of(kind.VersionRows.begin(), kind.VersionRows.end(), [&](const auto& r) {
            return r.Table == row.Table && (r.Generations & bit);
        });
        if (!given)
            return std::nullopt;
    }
    return rows;
}

} // namespace kv
