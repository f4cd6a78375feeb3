// Test support: a database of a kind on a database server (PostgreSQL), made in the schema the
// connection works in as CreateSchemaDatabase makes a SQLite file: the kind's tables of the
// generation with their indexes, and its version rows.
#pragma once

#include <string>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv::test {

// Tables of the kind left from before are dropped first. False with the reason in error.
inline bool CreateServerKindDatabase(ODBCdbCl& db, const TDatabaseKind& kind, TSchemaGeneration gen,
                                     std::string& error) {
    TODBCLayer& layer = db.Layer();
    {
        const bool raise = layer.RaiseODBCErrors;
        const bool show = layer.ShowODBCErrors;
        layer.RaiseODBCErrors = false;
        layer.ShowODBCErrors = false;
        for (ODBCTableNo t : kind.Tables) {
            ODBCSTMT stmt(db);
            stmt.SQLExecDirect(std::string("drop table if exists ") + ODBCTableNames[t]);
        }
        layer.RaiseODBCErrors = raise;
        layer.ShowODBCErrors = show;
    }
    for (ODBCTableNo t : DatabaseTables(kind, gen)) {
        const TTableLayout& l = *FindTableLayout(gen, t);
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect(CreateTableText(l, TSqlDialect::Other));
        if (!stmt.Succeeded()) {
            error = std::string("cannot create ") + l.Name;
            return false;
        }
        if (const char* index = CreateIndexText(l))
            stmt.SQLExecDirect(index);
    }
    const auto rows = VersionRows(kind, gen);
    if (!rows) {
        error = std::string("no version rows of ") + kind.Name;
        return false;
    }
    for (const TKindVersionRow* row : *rows) {
        std::string columns, values;
        for (const TKindRowValue& v : row->Values) {
            columns += (columns.empty() ? "" : ",") + std::string(v.Column);
            const TColumnDesc* c = nullptr;
            for (const TColumnDesc& d : FindTableLayout(gen, row->Table)->Columns)
                if (std::string(d.Name) == v.Column)
                    c = &d;
            const bool text = c && (c->Type == TColumnType::Char || c->Type == TColumnType::Memo);
            values += (values.empty() ? "" : ",") + (text ? "'" + std::string(v.Value) + "'" : std::string(v.Value));
        }
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect(std::string("insert into ") + ODBCTableNames[row->Table] + " (" + columns + ") values (" +
                           values + ")");
        if (!stmt.Succeeded()) {
            error = std::string("cannot write the version rows of ") + kind.Name;
            return false;
        }
    }
    return true;
}

} // namespace kv::test
