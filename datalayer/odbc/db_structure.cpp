// The structure helpers on one connection.
#include "datalayer/odbc/db_structure.h"

#include <algorithm>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Changes tables through short-lived statements on one shared connection and answers success as a
// bool. The routines open a statement, run SQL with the layer's error switches off, and turn a
// failure into a translated text for the reporter or the error box. Moving and rebuilding tables
// follow one pattern: make the new table, copy the rows, and drop the old table last. The table
// map tells the move where the rows of a table are at present.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

// The map starts as the identity, so MoveMappedTables has nothing to do until a caller redirects
// an entry.
TDbStructure::TDbStructure(ODBCdbCl& conn, std::string dsn) : conn_(conn), dsn_(std::move(dsn)) {
    ResetTableMap();
    Report = [](const std::string& text, int level) {
        if (level == 3)
            KvError(text);
    };
}

// Without a translator the text keeps its Danish wording and loses its prefix: "¤0 FEJL:" becomes
// "FEJL:".
std::string TDbStructure::Tr(const std::string& text) const {
    const TODBCLayer& layer = conn_.Layer();
    return layer.Translate ? layer.Translate(text) : StripTranslationPrefix(text);
}

// The callers pass a text that is already translated; it is put into the frame as an argument. An
// empty Report silences the message.
void TDbStructure::ReportFejl(const std::string& text) const {
    if (Report)
        Report(Format(Tr("¤0 FEJL:     %0:s"), {text}), 3);
}

std::unique_ptr<ODBCSTMT> TDbStructure::OpenStatement() const {
    auto stmt = std::make_unique<ODBCSTMT>(conn_);
    if (!stmt->Succeeded() || stmt->StatementHandle() == nullptr) {
        ReportFejl(Format(Tr("¤0 Kunne ikke åbne ODBC-markør til %0:s"), {dsn_}));
        return nullptr;
    }
    return stmt;
}

// The switches are off for this one statement and come back on return, so a failure is seen in the
// answer alone. The same stmt can run the next text afterwards, also after a failure.
bool TDbStructure::ExecQuiet(ODBCSTMT& stmt, const std::string& sql) const {
    TQuietODBCErrors quiet(conn_.Layer());
    stmt.SQLExecDirect(sql);
    return stmt.Succeeded();
}

bool TDbStructure::Postgres() const {
    return conn_.DBMSName() == "PostgreSQL";
}

// The message goes straight to KvError, so a reporter set in Report does not receive it.
std::unique_ptr<ODBCSTMT> TDbStructure::DatabaseStatement() const {
    auto stmt = std::make_unique<ODBCSTMT>(conn_);
    if (stmt->Succeeded() && stmt->StatementHandle() != nullptr)
        return stmt;
    KvError(Tr("¤0 Kunne ikke åbne ODBC-markør til databasen"));
    return nullptr;
}

bool TDbStructure::DropTableQuiet(ODBCTableNo table) const {
    auto stmt = OpenStatement();
    if (!stmt)
        return false;
    // The driver for PostgreSQL rolls back the whole transaction after a failed statement, so a
    // missing table must not fail there.
    const std::string name = ODBCTableNames[table];
    // Access has no IF EXISTS; there a missing table fails quietly, and the result is ignored on
    // purpose.
    ExecQuiet(*stmt, conn_.IsAccess() ? "drop table " + name : "drop table if exists " + name);
    return true;
}

bool TDbStructure::RecreateTable(ODBCTableNo table) const {
    if (!DropTableQuiet(table))
        return false;
    auto stmt = OpenStatement();
    bool ok = false;
    if (stmt) {
        // The quiet scope closes with this block, so the switches are back before the failure is
        // reported.
        TQuietODBCErrors quiet(conn_.Layer());
        stmt->SQLCreateTable(table);
        ok = stmt->Succeeded();
    }
    if (!ok)
        ReportFejl(Format(Tr("¤0 Kunne ikke oprette %0:s i %1:s"), {ODBCTableNames[table], dsn_}));
    return ok;
}

// The source must already stand on its first row, as it does after SQLSelect. rec is shared: the
// source fetches into it and the insert reads from it, so it must outlive both statements' use. An
// empty source inserts nothing and answers true.
bool TDbStructure::CopyRows(ODBCTableNo table, ODBCSTMT& source, void* rec) const {
    auto insert = OpenStatement();
    if (!insert)
        return false;
    bool first = true;
    while (source.Succeeded()) {
        // The first row prepares and binds the insert to rec; later rows run the same insert again
        // with the new contents of rec.
        if (first)
            insert->SQLInsert(table, rec);
        else
            insert->SQLExecute();
        first = false;
        if (!insert->Succeeded())
            return false;
        source.SQLFetch();
    }
    return true;
}

void TDbStructure::ResetTableMap() {
    for (size_t i = 0; i < TableMap.size(); ++i)
        TableMap[i] = static_cast<ODBCTableNo>(i);
}

// Tables are taken in ascending number and the target is emptied first, so a table that is still
// to be read must not be an earlier target. With map[1]=2 and map[2]=3 both moves work; with
// map[2]=1 and map[3]=2 the rows of 2 are gone before 3 is reached.
bool TDbStructure::MoveMappedTables() {
    const TCatalogueGeneration& catalogue = conn_.Layer().Catalogue;
    for (size_t i = 0; i < TableMap.size(); ++i) {
        const ODBCTableNo target = static_cast<ODBCTableNo>(i);
        const ODBCTableNo from = TableMap[i];
        if (from == target)
            continue;
        auto select = OpenStatement();
        if (!select)
            continue;
        // At least one byte, so that data() points at real storage even for a record size of 0.
        std::vector<uint8_t> rec(static_cast<size_t>(std::max(catalogue.RecordSize(from), 1)));
        if (!RecreateTable(target))
            return false;
        select->SQLSelect(from, rec.data(), "");
        if (!CopyRows(target, *select, rec.data()))
            return false;
        // Ends the read of the old table before the drop, which an open cursor on it could block.
        select->SQLCancel();
        if (!DropTableQuiet(from))
            return false;
        // The entry is reset once the rows have moved, so a second call passes this table by.
        TableMap[i] = target;
    }
    return true;
}

// The words match in either case, so "long" also gives integer. A type without a match comes back
// in its original spelling.
std::string TDbStructure::ColumnType(const std::string& accessType) const {
    if (conn_.IsAccess())
        return accessType;
    const std::string upper = Upper(accessType);
    if (upper == "LONG")
        return "integer";
    if (upper == "DOUBLE")
        return "double precision";
    return accessType;
}

// The arguments are pasted into the SQL as they stand, so defaultValue is an expression: a number,
// a quoted text or the name of another column. The UPDATE has no WHERE and overwrites the values
// of a column that was there before.
bool TDbStructure::addColumnWithDefault(const std::string& table, const std::string& column,
                                        const std::string& columnType,
                                        const std::string& defaultValue) const {
    const auto stmt = DatabaseStatement();
    if (!stmt)
        return false;
    // An existing column fails the ALTER and the UPDATE still runs; PostgreSQL says so in SQL, since
    // its driver would roll the whole transaction back after the failure.
    ExecQuiet(*stmt, "ALTER TABLE " + table + (Postgres() ? " ADD COLUMN IF NOT EXISTS " : " ADD COLUMN ") +
                         column + " " + ColumnType(columnType) + ";");
    if (ExecQuiet(*stmt, "UPDATE " + table + " SET " + column + " = " + defaultValue + ";"))
        return true;
    ReportFejl(Format(Tr("¤0 Kunne ikke udvide %s"), {table}));
    return false;
}

// A missing column counts as a failure here, unlike an existing one in addColumnWithDefault.
bool TDbStructure::dropColumn(const std::string& table, const std::string& column) const {
    const auto stmt = DatabaseStatement();
    if (!stmt)
        return false;
    if (ExecQuiet(*stmt, "ALTER TABLE " + table + " DROP COLUMN " + column + ";"))
        return true;
    ReportFejl(Format(Tr("¤0 Kunne ikke slette %0:s i %1:s"), {column, table}));
    return false;
}

// Outside Access the index name alone selects what is dropped; table then serves the report.
bool TDbStructure::dropConstraint(const std::string& table, const std::string& constraintName) const {
    const auto stmt = DatabaseStatement();
    if (!stmt)
        return false;
    // The key index is an index of its own outside Access.
    const std::string sql = conn_.IsAccess()
                                ? "ALTER TABLE " + table + " DROP CONSTRAINT " + constraintName + ";"
                                : "DROP INDEX " + constraintName + ";";
    if (ExecQuiet(*stmt, sql))
        return true;
    ReportFejl(Format(Tr("¤0 Kunne ikke slette index %0:s i %1:s"), {constraintName, table}));
    return false;
}

// The present table is renamed, a new one is created under its name, and the rows are copied
// across. LK_EJENDOM, for example, waits as LK_EJENDOM_KVOLD meanwhile.
bool TDbStructure::RebuildInCatalogueOrder(ODBCTableNo table) const {
    if (conn_.IsAccess())
        return true;
    const TTableLayout* layout = conn_.Layer().Catalogue.Layout(table);
    auto stmt = OpenStatement();
    if (layout == nullptr || !stmt)
        return false;
    const std::string name = layout->Name;
    const std::string old = name + "_KVOLD";
    std::string columns;
    // The same list names the columns on both sides of the INSERT, so values are paired by name
    // and the old physical order does not matter.
    for (const TColumnDesc& c : layout->Columns) {
        if (!columns.empty())
            columns += ',';
        columns += c.Name;
    }
    bool ok = ExecQuiet(*stmt, "ALTER TABLE " + name + " RENAME TO " + old);
    if (ok) {
        TQuietODBCErrors quiet(conn_.Layer());
        stmt->SQLCreateTable(table);
        ok = stmt->Succeeded();
    }
    // The && chain stops at the first failure, so the old table is dropped only after its rows
    // have been copied.
    ok = ok &&
         ExecQuiet(*stmt, "INSERT INTO " + name + " (" + columns + ") SELECT " + columns + " FROM " + old) &&
         ExecQuiet(*stmt, "DROP TABLE " + old);
    if (!ok)
        ReportFejl(Format(Tr("¤0 Kunne ikke oprette %0:s i %1:s"), {name, dsn_}));
    return ok;
}

} // namespace kv
