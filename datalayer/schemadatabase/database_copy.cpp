// Databases of a kind copied from one connection to another.
#include "datalayer/schemadatabase/database_copy.h"

#include <utility>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"

namespace kv {

// Copies the tables of a database kind from one connection to another inside a single transaction
// on the target. CopyDatabase opens both sides, then creates each table and has CopyTableRows fill
// it before going on to the next; the first failure ends the copy with false and a text in error.
// Meanwhile the error hook is replaced, so messages are gathered in text_, one per line, and
// become part of that text. The earlier hook comes back when the collector is destroyed.
TCollectedBoxes::TCollectedBoxes() : previous_(MessageHooks().error) {
    MessageHooks().error = [this](const std::string& text) { text_ += (text_.empty() ? "" : "\n") + text; };
}

TCollectedBoxes::~TCollectedBoxes() {
    MessageHooks().error = std::move(previous_);
}

// The table must have a layout in Gen6, as the lookup is used without a test. One record buffer
// serves both statements: each row read is inserted before the next overwrites it.
bool CopyTableRows(ODBCdbCl& source, ODBCdbCl& target, ODBCTableNo table, TCollectedBoxes& boxes,
                   std::string& error) {
    const TTableLayout& layout = *FindTableLayout(TSchemaGeneration::Gen6, table);
    // Records are 4-byte aligned structures; the vector's storage is aligned for any of them.
    std::vector<char> rec(static_cast<size_t>(layout.RecordSize), 0);
    ODBCSTMT reader(source);
    ODBCSTMT writer(target);
    bool refused = false;
    const RETCODE read = reader.SQLSelectEach(table, rec.data(), "", [&] {
        refused = !ODBCSucceeded(writer.SQLInsert(table, rec.data()));
        return !refused;
    });
    // Tested before the read result, so a refused insert is reported as that and not as a failed
    // read.
    if (refused) {
        error = std::string("the server refused a row of ") + layout.Name + ":\n" + boxes.Take();
        return false;
    }
    // Only reaching the end of the rows counts as a complete copy.
    if (read != ODBCNoDataFound) {
        error = std::string("cannot read ") + layout.Name + ":\n" + boxes.Take();
        return false;
    }
    return true;
}

bool CopyDatabase(const TDatabaseKind& kind, const std::string& sourceConnect,
                  const std::string& targetConnect, std::string& error) {
    // Declared first and so destroyed last, which keeps the hook in place while the transaction
    // and connections close.
    TCollectedBoxes boxes;
    TODBCLayer layer;
    // Failures come back as results to test, instead of as exceptions.
    layer.RaiseODBCErrors = false;
    ODBCdbCl source(ODBCdbCl::Unconnected{}, layer);
    source.DriverConnect(sourceConnect);
    if (!source.Succeeded()) {
        error = "cannot open the database to copy:\n" + boxes.Take();
        return false;
    }
    ODBCdbCl target(ODBCdbCl::Unconnected{}, layer);
    target.DriverConnect(targetConnect);
    if (!target.Succeeded()) {
        error = "cannot reach the server:\n" + boxes.Take();
        return false;
    }
    // Covers table creation as well as rows; each early return below leaves without Commit.
    TODBCTransaction group(target);
    if (!group.Active()) {
        error = "the server holds no transaction:\n" + boxes.Take();
        return false;
    }
    for (ODBCTableNo table : DatabaseTables(kind, TSchemaGeneration::Gen6)) {
        if (!ODBCSucceeded(ODBCSTMT(target).SQLCreateTable(table))) {
            error = std::string("cannot create ") + FindTableLayout(TSchemaGeneration::Gen6, table)->Name +
                    " on the server (does it hold it already?):\n" + boxes.Take();
            return false;
        }
        if (!CopyTableRows(source, target, table, boxes, error))
            return false;
    }
    if (!group.Commit()) {
        error = "the server did not commit:\n" + group.FailureText();
        return false;
    }
    return true;
}

} // namespace kv
