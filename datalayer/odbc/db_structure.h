// Changing a database's structure through one connection: adding, dropping and moving columns
// and tables, for the RAVN target's upgrade and the structure converters.
//
// The column types and the constraint drop are given in the Access words ("LONG", "DOUBLE",
// "CHAR(18)", DROP CONSTRAINT); on every other DBMS they become integer, double precision and
// DROP INDEX. No routine raises: each reports its failure and answers false.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

class ODBCdbCl;
class ODBCSTMT;

// Level 3 is an error; the default reporter shows level 3 texts in the error box (KvError) and
// ignores the other levels.
using TStructureReport = std::function<void(const std::string& text, int level)>;

class TDbStructure {
public:
    // dsn names the database in the reports.
    TDbStructure(ODBCdbCl& conn, std::string dsn);

    // "¤0 FEJL:     <text>" (translated) at level 3.
    void ReportFejl(const std::string& text) const;
    // A usable statement, or nullptr after "¤0 Kunne ikke åbne ODBC-markør til <dsn>".
    std::unique_ptr<ODBCSTMT> OpenStatement() const;
    // Drops the table with the layer's error switches off; true when a statement could be opened,
    // whether or not the table existed.
    bool DropTableQuiet(ODBCTableNo table) const;
    // DropTableQuiet, then the table and its index as the catalogue gives them.
    bool RecreateTable(ODBCTableNo table) const;
    // Inserts every row that source has selected into table (the record layouts must be equal).
    bool CopyRows(ODBCTableNo table, ODBCSTMT& source, void* rec) const;
    // Moves the rows of every table m = map[i] ≠ i into a fresh table i, dropping m.
    bool MoveMappedTables();
    void ResetTableMap();
    // One entry per table of the catalogue.
    std::array<ODBCTableNo, ODBCTableCount> TableMap;

    // ALTER TABLE … ADD COLUMN, then UPDATE … SET column = defaultValue; the outcome is the
    // UPDATE's, so a column that exists already answers true.
    bool addColumnWithDefault(const std::string& table, const std::string& column,
                              const std::string& columnType, const std::string& defaultValue) const;
    bool dropColumn(const std::string& table, const std::string& column) const;
    bool dropConstraint(const std::string& table, const std::string& constraintName) const;
    // Lays the table out anew in the catalogue's column order, with its index, keeping its rows
    // (columns added by ALTER TABLE come last). Access keeps the table as it is.
    bool RebuildInCatalogueOrder(ODBCTableNo table) const;

    // The reporter; the default one as above.
    TStructureReport Report;

    // The column type in the connection's dialect.
    std::string ColumnType(const std::string& accessType) const;

private:
    // A usable statement, or nullptr after "¤0 Kunne ikke åbne ODBC-markør til databasen" in the
    // error box (the column routines' own report).
    std::unique_ptr<ODBCSTMT> DatabaseStatement() const;
    // Runs sql with the layer's error switches off.
    bool ExecQuiet(ODBCSTMT& stmt, const std::string& sql) const;
    bool Postgres() const;
    std::string Tr(const std::string& text) const;

    ODBCdbCl& conn_;
    std::string dsn_;
};

} // namespace kv
