// A record of a generation-4 table with every column missing.
#pragma once

#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

template <class T> T NullRecord(ODBCTableNo table) {
    T rec;
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, &rec);
    return rec;
}

} // namespace kv
