// The layer's count of table writes.
#include "datalayer/odbc/table_writes.h"

#include <cctype>
#include <strings.h>

namespace kv {

// Keeps one write count per table and a shared one for writes of no known table, which Of adds to
// each table's own.
void TTableWrites::Count(ODBCTableNo table) {
    if (table < ODBCTableCount)
        ++counts_[table];
    else
        ++unnamed_;
}

uint64_t TTableWrites::Of(ODBCTableNo table) const {
    return (table < ODBCTableCount ? counts_[table] : 0) + unnamed_;
}

bool IsReadOnlyText(const char* sql) {
    if (sql == nullptr)
        return true;
    while (*sql != '\0' && std::isspace(static_cast<unsigned char>(*sql)) != 0)
        ++sql;
    // "selected" is turned down by its seventh character, read only once six have matched.
    return strncasecmp(sql, "select", 6) == 0 &&
           (sql[6] == '\0' || std::isalnum(static_cast<unsigned char>(sql[6])) == 0);
}

} // namespace kv
