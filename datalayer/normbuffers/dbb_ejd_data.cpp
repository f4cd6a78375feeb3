// Loading a property's own rows.
#include "datalayer/normbuffers/dbb_ejd_data.h"

#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/sql_literal.h"

namespace kv {

void TDBBEjdData::Load() {
    TDBBAll::Load();
    if (GetNiveau() == 'E')
        ReadODBCRows("WHERE " + EjdWhere(), 100);
}

std::string TDBBEjdData::EjdWhere() {
    return std::string(Layout().Prefix) + "_EJENDOM_ID = " + SQLQuote(GetKilde('E'));
}

} // namespace kv
