// Test support: records as the buffers make them fresh, and short dates, for the fixtures of the
// buffer-based tests.
#pragma once

#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/general/date_records.h"

namespace kv::test {

// A record of the table with every column missing, as the buffers make fresh records.
template <class T> T NullRec(ODBCTableNo table) {
    T r;
    InitRecord(TCatalogueGeneration{FieldGeneration}, table, &r);
    return r;
}

inline TDateRec D(int y, int m, int d) {
    return {static_cast<int16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
}

} // namespace kv::test
