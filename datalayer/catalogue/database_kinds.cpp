// Look-ups over the generated list of database kinds.
#include "datalayer/catalogue/database_kinds.h"

#include "datalayer/catalogue/catalogue_data.h"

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

} // namespace kv
