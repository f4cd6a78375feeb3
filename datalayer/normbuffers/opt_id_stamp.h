// The change stamp of an edited record: its OPTID, REDIGERETAF and EJENDOM_ID columns.
#pragma once

#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

// OPTID := now (fraction 0), REDIGERETAF := the signed-on user's initials, EJENDOM_ID := the
// current member (both from NormEnv()); a column the table lacks is left alone.
void SetOptIdStamp(ODBCTableNo table, void* rec);
// Makes SetOptIdStamp the norm environment's stamp of the records the buffers write.
void InstallOptIdStamp();

} // namespace kv
