// The registry's process-wide buffer variables and the look-up of a table's buffer by number.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/general/kv_exceptions.h"

namespace kv {

class TExDbBuffer;

struct TBufferEntry {
    ODBCTableNo Table;
    char Level; // for M_STRUKVERS: the level of that buffer; 0 otherwise
    const char* ClassName;
};

inline constexpr TBufferEntry BufferEntries[] = {
#define KV_BUFFER(Class, Table, Level) {Table, Level, #Class},
#include "datalayer/normbuffers/buffer_list.def"
#undef KV_BUFFER
};
inline constexpr int32_t BufferCount = static_cast<int32_t>(sizeof BufferEntries / sizeof BufferEntries[0]);
static_assert(BufferCount == 192);

// A slot is a buffer's position in the creation order; it identifies the buffer in link entries
// for the life of the registry. -1 for a table without a buffer of its own.
constexpr int32_t SlotOfTable(ODBCTableNo table, char level = 0) {
    for (int32_t i = 0; i < BufferCount; ++i)
        if (BufferEntries[i].Table == table && (level == 0 || BufferEntries[i].Level == 0 ||
                                                 BufferEntries[i].Level == level))
            return i;
    return -1;
}

// The variable of a slot; nil while the registry is not created.
TExDbBuffer*& BufferVar(int32_t slot);
template <class T> T* BufferOf(int32_t slot) {
    return static_cast<T*>(BufferVar(slot));
}
// The buffer of a table for user (a figure, a look-up); EKvFatalErr naming both when the
// registry has made none.
template <class T> T& RequiredBufferOf(ODBCTableNo table, const char* user) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string(user) + ": tabellen " + ODBCTableNames[table] + " er ikke indlæst");
    return *b;
}
// The variables the conversion's own registry fills, by table (the RAVN tables but AAD_OPLAND,
// AAD_DELOPLAND, AAD_ADMEJENDOM and AAD_ADMMARK); std::out_of_range for any other table.
TExDbBuffer*& ConversionBufferVar(ODBCTableNo table);

// The buffer of a table; M_STRUKVERS has one per level L, V, E. EKvFatalErr (logged, not
// translated) for another letter with M_STRUKVERS and for a table without a buffer.
TExDbBuffer* TableToDBBNiv(ODBCTableNo table, char level);
TExDbBuffer* TableToDBB(ODBCTableNo table);

} // namespace kv
