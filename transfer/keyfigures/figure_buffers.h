// The table buffer of a table for the transfer library's figures.
#pragma once

#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"

namespace kv {

// EKvFatalErr naming figure and table when the buffer does not exist.
template <class T> T& FigureBuffer(ODBCTableNo table, const char* figure) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string(figure) + ": tabellen " + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}

} // namespace kv
