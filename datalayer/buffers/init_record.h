// Sets a record of any numbered table to "no value": every column its missing-value marker.
#pragma once

#include "datalayer/catalogue/catalogue.h"

namespace kv {

// Writes the marker of each column of table's layout in the catalogue's generation: MissingInt,
// MissingFloat, MissingDate, MissingTimestamp, and zero bytes over a whole text or memo field.
// Bytes between and after the columns are left as the caller had them; a table the generation
// does not carry leaves rec alone. rec must hold the table's record size.
void InitRecord(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec);

} // namespace kv
