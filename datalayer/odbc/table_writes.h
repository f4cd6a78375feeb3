// How often a copy of the layer has written each table: the change signal for a reader that keeps
// what it made from a table's rows and must know when the database holds other rows.
#pragma once

#include <array>
#include <cstdint>

#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

class TTableWrites {
public:
    // A statement that inserts, updates or deletes rows of table, whether or not it succeeds.
    void Count(ODBCTableNo table);
    // A statement executed as its text stands that may write some table.
    void CountUnnamed() { ++unnamed_; }
    // The writes of table and every write of an unnamed table; only ever grows, so a reader
    // compares two readings.
    uint64_t Of(ODBCTableNo table) const;

private:
    std::array<uint64_t, ODBCTableCount> counts_{};
    uint64_t unnamed_ = 0;
};

// Whether statement text reads only: it begins with SELECT after any blanks.
bool IsReadOnlyText(const char* sql);

} // namespace kv
