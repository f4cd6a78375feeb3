// Drops and creates a RAVN table on the connection the table layer gives it at a level.
#pragma once

#include <string>

#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/normbuffers/db_treat.h"

namespace kv {

class TBufferConnections;

class TRAVNTableCreator : public DBTreat {
public:
    explicit TRAVNTableCreator(TBufferConnections& connections) : connections_(connections) {}

    // Drops the table (a missing one is no error) and creates it with its index as the catalogue
    // gives it; false, so that a walk goes on. A table without a connection at the level raises
    // EKvFatalErr "Kunne ikke finde ODBC-forbindelse til tabel <name> på <level>-niveau"; a create
    // that fails raises the table layer's error.
    bool TreatTable(ODBCTableNo tableNo) override;
    // Told "Opretter tabel <name>" before each create; nothing here.
    virtual void Notify(const std::string& text);

    char Level = 'E';

private:
    TBufferConnections& connections_;
};

} // namespace kv
