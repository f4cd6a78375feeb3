// The loaded table buffer of a table, as the calculators reach it.
#pragma once

#include <string>

#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"

namespace kv {

// EKvFatalErr naming the table while the buffer set is not created.
template <class T> T& TableBuffer(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("Nøgletal: tabellen ") + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

} // namespace kv
