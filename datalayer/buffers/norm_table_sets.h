// The tables of the norm database: the closed-norm and open-norm sets and the few read whole.
#pragma once

#include <span>

#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

// The closed norms, emptied and refilled together from the national closed-norm file.
std::span<const ODBCTableNo> ClosedNormTables();
// The open norms, read level by level from the most general down to the current level.
std::span<const ODBCTableNo> OpenNormTables();
// The 70 tables the norm database holds: both sets above and M_VEJR, M_NORMSAET, M_ADMNORMDATA,
// M_NORMRELEASE and M_STRUKVERS.
bool IsNormDatabaseTable(ODBCTableNo table);

} // namespace kv
