// Loading a property's own rows.
#include "datalayer/normbuffers/dbb_ejd_data.h"

#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/sql_literal.h"

namespace kv {

// Adds a property's own rows after the common loading rule, but only at level E, where the level's
// source serves as the property's id. A failed read empties the buffer again.
void TDBBEjdData::Load() {
    TDBBAll::Load();
    if (GetNiveau() != 'E')
        return;
    try {
        ReadODBCRows("WHERE " + EjdWhere(), 100);
    } catch (...) {
        Clear();
        throw;
    }
}

std::string TDBBEjdData::EjdWhere() {
    return std::string(Layout().Prefix) + "_EJENDOM_ID = " + SQLQuote(GetKilde('E'));
}

TDBBEjdDataTable::TDBBEjdDataTable(ODBCTableNo table, std::initializer_list<const char*> findKey)
    : TDBBEjdData(table) {
    // An empty findKey leaves key_ null, and Find then uses the inherited search.
    if (findKey.size() != 0)
        key_ = std::make_unique<TColumnKey>(Layout(), findKey);
}

bool TDBBEjdDataTable::Find(void* rec, int32_t& index) {
    if (key_ == nullptr)
        return TDBBEjdData::Find(rec, index);
    return FindMatching(*key_, rec, index);
}

} // namespace kv
