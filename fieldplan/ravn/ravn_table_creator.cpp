// Re-creating one RAVN table.
#include "fieldplan/ravn/ravn_table_creator.h"

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/db_structure.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {

// Replaces the table outright, rows included. The lookup hands back a pointer to a connection
// variable.
bool TRAVNTableCreator::TreatTable(ODBCTableNo tableNo) {
    const TConnVar var = connections_.TableToODBCNiv(tableNo, Level);
    // Both the variable and the connection it holds are tested, since the next line dereferences
    // twice.
    if (var == nullptr || *var == nullptr)
        throw EKvFatalErr(std::string("Kunne ikke finde ODBC-forbindelse til tabel ") +
                          ODBCTableNames[tableNo] + " på " + Level + "-niveau");
    ODBCdbCl& db = **var;
    // The drop must precede the create, or the new table would meet an old one of the same name.
    TDbStructure(db, "WMT_tilDB").DropTableQuiet(tableNo);
    Notify(std::string("Opretter tabel ") + ODBCTableNames[tableNo]);
    ODBCSTMT stmt(db);
    stmt.SQLCreateTable(tableNo);
    return false;
}

void TRAVNTableCreator::Notify(const std::string&) {}

} // namespace kv
