// The statement's operations on numbered tables: create and drop, select and fetch, insert,
// delete by key and update by key, over the layouts of the layer's schema generation.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "datalayer/general/record_field.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/record_dates.h"
#include "datalayer/odbc/record_preparation.h"
#include "datalayer/odbc/single_statement.h"
#include "datalayer/odbc/table_statements.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Separates the return-code line of a diagnostic from its message; a console program gets it twice
// more behind the text that goes into the raise.
constexpr const char* LineBreak = "\r\n";

// The name the messages use: the catalogue's for every number it has, else the number.
std::string TableLabel(ODBCTableNo tableNo) {
    // The comparison guards the array index: 432 lies outside the names and comes out as the text
    // "432".
    return tableNo < ODBCTableCount ? ODBCTableNames[tableNo] : std::to_string(uint16_t(tableNo));
}

// ODBC takes its texts as non-const SQLCHAR pointers, hence the two casts. The pointer belongs to
// the string and holds only while that string lives unchanged.
SQLCHAR* Text(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

} // namespace

// Gives a refusal made by this layer the form of a driver error: the code SQL_ERROR, a message
// with the translated reason, and a raise where the layer's settings ask for one. Where nothing is
// raised the caller gets SQL_ERROR back and must not go on to execute.
RETCODE ODBCSTMT::Refuse(const char* reason, const std::string& arg0, const std::string& arg1,
                         const std::string& arg2) {
    lastReturnCode_ = SQL_ERROR;
    const std::string diagnostics = "ODBC RETCODE: " + ODBCRetCodeName(lastReturnCode_) + LineBreak +
                                    Format(Layer().Translate(reason), {arg0, arg1, arg2});
    if (!Layer().ConsoleProgram)
        ShowODBCError(diagnostics, Layer());
    // A console program has shown no message box, so its raise carries the diagnostics; elsewhere
    // the box has shown them and the raise adds an empty text.
    if (ODBCErrorRaises(lastReturnCode_, Layer()))
        Raise("¤0 ODBC fejl sted: 2 kode: %0:s Objekt: %1:s",
              Layer().ConsoleProgram ? diagnostics + LineBreak + LineBreak : std::string());
    return lastReturnCode_;
}

// The table is named by objectText_, which SQLSelectAs sets before its first fetch.
RETCODE ODBCSTMT::RefuseFetchedValue(const std::string& refusal) {
    return Refuse("¤0 %0:s: %1:s", objectText_, refusal);
}

RETCODE ODBCSTMT::RefuseTable(ODBCTableNo tableNo) {
    return Refuse("¤0 Tabellen %0:s findes ikke i programmets tabelsæt", TableLabel(tableNo));
}

// StageParams and KeyCondition tell only which column they could not take, so the reason is worked
// out here: a real is read again from the record and is either NaN or infinite, and a column of
// another type is reported as too long. The record passed must be the one the column was refused
// in.
RETCODE ODBCSTMT::RefuseField(const TColumnDesc& column, const TTableLayout& layout, const void* rec) {
    if (column.Type == TColumnType::Double) {
        const double value = ReadRecordField<double>(static_cast<const char*>(rec) + column.Offset);
        if (std::isnan(value))
            return Refuse("¤0 Feltet %0:s i %1:s har en værdi, der ikke er et tal, og skrives ikke", column.Name,
                          layout.Name);
        // NaN has been dealt with above, so the sign alone tells the two infinities apart.
        return Refuse("¤0 Feltet %0:s i %1:s har værdien %2:s, som intet felt kan rumme, og skrives ikke",
                      column.Name, layout.Name, value > 0 ? "uendelig" : "minus uendelig");
    }
    return Refuse("¤0 Feltet %0:s i %1:s er længere end sin kolonne og skrives ikke", column.Name,
                  layout.Name);
}

RETCODE ODBCSTMT::RefuseDate(const TColumnDesc& column, const TTableLayout& layout) {
    return Refuse("¤0 Feltet %0:s i %1:s har en dato eller et klokkeslæt, der ikke findes, og skrives ikke",
                  column.Name, layout.Name);
}

// Takes the driver's pointers to the previous record's buffers away before the statement is used
// for something else; the caller may have freed that record. Clearing insertBound_ makes the next
// SQLInsert bind afresh.
void ODBCSTMT::ReleaseBinding() {
    insertBound_ = false;
    if (binding_.HasParams())
        Layer().ODBC().SQLFreeStmt(hstmt_, SQL_RESET_PARAMS);
    else if (binding_.HasColumns())
        Layer().ODBC().SQLFreeStmt(hstmt_, SQL_UNBIND);
    // Last, because the two questions above need the binding as it was.
    binding_.Reset();
}

RETCODE ODBCSTMT::RefuseSecondStatement() {
    return Refuse("¤0 SQL-teksten rummer mere end én sætning og sendes ikke", std::string());
}

// Prepares a text only after it is found to hold one statement. A selectOpening above 0 is the
// length of the layer's own select at the front of sql, and only the caller's where text behind it
// is scanned; with 0 the whole text is scanned.
RETCODE ODBCSTMT::PrepareText(const std::string& sql, size_t selectOpening) {
    if (selectOpening > 0) {
        if (!WhereHoldsOneStatement(std::string_view(sql).substr(selectOpening), SqlLexisOf(db_.DBMSName())))
            return RefuseSecondStatement();
    } else if (sql != oneStatementText_) {
        // The last text that passed is remembered, so an insert repeated for many rows is scanned
        // once. A refused text is not stored and is scanned again if it comes back.
        if (!HoldsOneStatement(sql, SqlLexisOf(db_.DBMSName())))
            return RefuseSecondStatement();
        oneStatementText_ = sql;
    }
    lastReturnCode_ = Layer().ODBC().SQLPrepare(hstmt_, Text(sql), SQL_NTS);
    CheckError();
    return lastReturnCode_;
}

// Keeps the opening select of the last layout and replaces only the where text behind it. With an
// opening of 40 characters, resize(40) drops the previous where text and the new one is appended,
// with no separator added. The answer is the length PrepareText needs to find the where text.
size_t ODBCSTMT::SelectTextOf(const TTableLayout& layout, const std::string& where) {
    if (selectLayout_ != &layout) {
        selectText_ = SelectText(layout);
        selectOpening_ = selectText_.size();
        selectLayout_ = &layout;
    }
    selectText_.resize(selectOpening_);
    selectText_ += where;
    return selectOpening_;
}

// The reference is to a member, so it holds until an insert with another layout builds a new text.
const std::string& ODBCSTMT::InsertTextOf(const TTableLayout& layout) {
    if (insertLayout_ != &layout) {
        insertText_ = InsertText(layout);
        insertLayout_ = &layout;
    }
    return insertText_;
}

// Asking for the row count overwrites lastReturnCode_. The code of the execute is put back when
// the count succeeds; when it fails, the count's own error stays.
void ODBCSTMT::CountRowsChanged() {
    const RETCODE executed = lastReturnCode_;
    SQLRowCount(rowsChanged_);
    if (Succeeded())
        lastReturnCode_ = executed;
}

// A table the catalogue has no layout for answers SQL_ERROR without a message and without an ODBC
// call, unlike select, insert, update and delete, which report it through RefuseTable.
RETCODE ODBCSTMT::SQLCreateTable(ODBCTableNo tableNo) {
    lastReturnCode_ = SQL_ERROR;
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    if (layout == nullptr)
        return lastReturnCode_;
    SQLExecDirectPChar(CreateTableText(*layout, db_.IsAccess() ? TSqlDialect::Access : TSqlDialect::Other));
    // A failed create tries no index, and a table without key columns gets none. The code returned
    // is that of the last statement run.
    if (!layout->Key.empty() && Succeeded())
        SQLExecDirectPChar(CreateIndexText(*layout));
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLDropTable(ODBCTableNo tableNo) {
    lastReturnCode_ = SQL_ERROR;
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    if (layout == nullptr)
        return lastReturnCode_;
    return SQLExecDirectPChar(DropTableText(*layout));
}

namespace {

// Names are ASCII: folded without the C locale, which may fold other bytes too.
bool SameName(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // PostgreSQL answers unquoted names in lower case, so sog_graes has to match SOG_GRAES. Names
    // of unequal length fail before any folding.
    return a == b || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&upper](char x, char y) {
                          return upper(x) == upper(y);
                      }));
}

// Whether a result column of this SQL type can fill the column: the families of each column
// type, with the ODBC 2 and 3 codes of dates and time stamps; an unknown type (an expression)
// passes. Access keeps dates as date-times.
bool TypeFits(const TColumnDesc& c, SQLSMALLINT type) {
    if (type == SQL_UNKNOWN_TYPE)
        return true;
    switch (c.Type) {
    case TColumnType::Integer:
        return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
               type == SQL_BIT;
    case TColumnType::Double:
        return type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL || type == SQL_NUMERIC ||
               type == SQL_DECIMAL;
    case TColumnType::Char:
    case TColumnType::Memo:
        return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR || type == SQL_WCHAR ||
               type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR;
    case TColumnType::Date:
        return type == SQL_DATE || type == SQL_TYPE_DATE || type == SQL_TIMESTAMP ||
               type == SQL_TYPE_TIMESTAMP;
    case TColumnType::Timestamp:
        return type == SQL_TIMESTAMP || type == SQL_TYPE_TIMESTAMP;
    }
    // Reached only by a type outside the cases above, which then counts as a mismatch.
    return false;
}

} // namespace

// Compares the executed result with the layout by position: number of columns, names and types, up
// to the first difference. It has to run after the execute and before the binding. SQL_SUCCESS
// lets the select go on; a driver error on the way returns its own code.
RETCODE ODBCSTMT::CheckResultLayout(const TTableLayout& layout, void* rec) {
    TODBCDriverManager& odbc = Layer().ODBC();
    // A result the direct backend describes as one found to be the layout's is that result: the
    // select by the next key runs the same prepared statement, and its columns are not read again.
    SQLULEN description = 0;
    if (db_.SQLiteDirect() &&
        odbc.SQLGetStmtOption(hstmt_, sqlite_backend::ResultDescriptionOption, &description) != SQL_SUCCESS)
        description = 0;
    // Zero stands for "no description" and matches nothing, so without one the columns are read on
    // each select. The layout is compared too, as the same result may be asked for under another
    // one.
    if (description != 0 && description == checkedDescription_ && &layout == checkedLayout_)
        return lastReturnCode_ = SQL_SUCCESS;
    SQLSMALLINT count = 0;
    lastReturnCode_ = odbc.SQLNumResultCols(hstmt_, &count);
    if (!CheckError())
        return lastReturnCode_;
    const size_t columns = layout.Columns.size();
    std::string difference;
    // Runs to the larger of the two counts, so a surplus on either side is found. With three
    // layout columns and two in the result, i = 2 is reported as missing before the driver is
    // asked to describe it; with four in the result, i = 3 is reported as unknown to the program.
    for (size_t i = 0; i < std::max(columns, static_cast<size_t>(count)) && difference.empty(); ++i) {
        if (i >= static_cast<size_t>(count)) {
            difference = std::string(layout.Columns[i].Name) + " (mangler)";
            break;
        }
        SQLCHAR name[129] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = SQL_UNKNOWN_TYPE;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        SQLSMALLINT nullable = 0;
        // ODBC counts result columns from 1, the layout's from 0.
        lastReturnCode_ = odbc.SQLDescribeCol(hstmt_, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name,
                                              &nameLength, &type, &size, &decimals, &nullable);
        if (!CheckError())
            return lastReturnCode_;
        const std::string_view found(reinterpret_cast<const char*>(name));
        if (i >= columns)
            difference = std::string(found) + " (findes ikke i programmets tabel)";
        else if (!SameName(found, layout.Columns[i].Name))
            difference = std::string(layout.Columns[i].Name) + " (databasen har " + std::string(found) + ")";
        else if (!TypeFits(layout.Columns[i], type))
            difference = std::string(layout.Columns[i].Name) + " (en anden type)";
    }
    if (difference.empty()) {
        checkedDescription_ = description;
        checkedLayout_ = &layout;
        return lastReturnCode_ = SQL_SUCCESS;
    }
    // Bound by position, the columns would fill the wrong fields: nothing of the result is read.
    odbc.SQLFreeStmt(hstmt_, SQL_CLOSE);
    std::memset(rec, 0, static_cast<size_t>(layout.RecordSize));
    return Refuse("¤0 Tabellen %0:s i databasen passer ikke til programmets tabelsæt; første afvigende "
                  "kolonne: %1:s",
                  layout.Name, difference);
}

RETCODE ODBCSTMT::SQLSelect(ODBCTableNo tableNo, void* rec, const std::string& where) {
    return SQLSelectAs(tableNo, tableNo, rec, where);
}

// SQLSelect brings the first row and SQLFetch the following ones, and eachRow finds the current
// row in rec. Reading to the end answers the no-data code; a false from eachRow stops early and
// leaves the code of the last successful fetch.
RETCODE ODBCSTMT::SQLSelectEach(ODBCTableNo tableNo, void* rec, const std::string& where,
                                const std::function<bool()>& eachRow) {
    // However the loop ends, a raise included, the result is closed and the file let go of.
    struct RowsAsFetched {
        TODBCDriverManager& odbc;
        HSTMT handle;
        bool direct;
        ~RowsAsFetched() {
            if (handle == nullptr)
                return;
            odbc.SQLFreeStmt(handle, SQL_CLOSE);
            if (direct)
                odbc.SQLSetStmtOption(handle, sqlite_backend::RowsAsFetchedOption, 0);
        }
    };
    // Handle and backend are settled here together, so the option is switched off again exactly
    // where it was switched on.
    const RowsAsFetched scope{Layer().ODBC(), hstmt_, hstmt_ != nullptr && db_.SQLiteDirect()};
    if (scope.direct)
        scope.odbc.SQLSetStmtOption(scope.handle, sqlite_backend::RowsAsFetchedOption, 1);
    for (SQLSelect(tableNo, rec, where); Succeeded(); SQLFetch())
        if (!eachRow())
            break;
    return lastReturnCode_;
}

// Selects with the text and columns of sourceTableNo but delivers into the layout of tableNo.
// Prepare, execute, layout check, binding and first fetch each run only when the step before
// succeeded, so lastReturnCode_ keeps the code of the step that stopped it.
RETCODE ODBCSTMT::SQLSelectAs(ODBCTableNo tableNo, ODBCTableNo sourceTableNo, void* rec,
                              const std::string& where) {
    if (Layer().StatementTrace)
        Trace("(>) SQLSelect: " + TableLabel(tableNo) + " Where: " + where);
    objectText_ = TableLabel(tableNo);
    currentTableNo_ = tableNo;
    // Remembered even if the select then fails: a later SQLFetch zero-fills this record.
    currentRecord_ = rec;
    currentRecordSize_ = Layer().Catalogue.RecordSize(tableNo);
    deliveryReported_ = false;
    ReleaseBinding();
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    const TTableLayout* source = Layer().Catalogue.Layout(sourceTableNo);
    if (layout == nullptr || source == nullptr) {
        RefuseTable(layout == nullptr ? tableNo : sourceTableNo);
    } else if (const size_t opening = SelectTextOf(*source, where); ODBCSucceeded(PrepareText(selectText_, opening))) {
        lastReturnCode_ = Layer().ODBC().SQLExecute(hstmt_);
        if (CheckError() && ODBCSucceeded(CheckResultLayout(*source, rec))) {
            binding_.ForColumns(*layout, rec, db_.FetchesValuesAsText(), db_.SQLiteDirect());
            lastReturnCode_ = binding_.BindColumns(hstmt_, Layer());
            if (Succeeded())
                FetchRow();
        }
    }
    if (Layer().StatementTrace)
        Trace("(<) SQLSelect");
    return lastReturnCode_;
}

RETCODE ODBCSTMT::SQLFetch() {
    // Asked first: a fetch a row of a large load would make the trace's texts for nothing.
    if (Layer().StatementTrace)
        Trace("(>) SQLFetch");
    FetchRow();
    if (Layer().StatementTrace)
        Trace("(<) SQLFetch");
    return lastReturnCode_;
}

// Clears the record, fetches, and has the binding convert the row into the record's fields.
RETCODE ODBCSTMT::FetchRow() {
    // Cleared before the fetch, so the end of the data leaves zeros and not the previous row.
    if (currentRecord_ != nullptr)
        std::memset(currentRecord_, 0, static_cast<size_t>(currentRecordSize_));
    lastReturnCode_ = Layer().ODBC().SQLFetch(hstmt_);
    // Only a select of this statement bound the current record; nothing else has a row for it.
    const bool bound = binding_.HasColumns() && binding_.Record() == currentRecord_;
    CheckFetchError();
    if (Succeeded() && bound) {
        // A refused value turns the fetch into an error. A text that was cut or had characters
        // replaced only gives a message, and the row still counts as fetched.
        const TDeliveryFault& fault = binding_.DeliverRow();
        if (fault.Refused.Fault != TValueFault::None)
            RefuseFetchedValue(ValueFaultText(fault.Refused.Fault, fault.Refused.ColumnLabel, fault.Refused.Text));
        else if (fault.Column != nullptr)
            ReportDelivery(fault);
    }
    return lastReturnCode_;
}

// Shows one message for a whole select, however many rows are affected; SQLSelectAs clears the
// flag. lastReturnCode_ is left alone, so the caller's loop goes on.
void ODBCSTMT::ReportDelivery(const TDeliveryFault& fault) {
    if (deliveryReported_)
        return;
    deliveryReported_ = true;
    const char* text =
        fault.What.Cut ? "¤0 Teksten i %0:s i tabellen %1:s er længere end feltet og er afkortet"
                       : "¤0 Teksten i %0:s i tabellen %1:s har tegn, der ikke findes i Windows-1252; de er "
                         "vist som ?";
    ShowODBCError(Format(Layer().Translate(text), {fault.Column->Name, binding_.Layout()->Name}), Layer());
}

RETCODE ODBCSTMT::SQLInsert(ODBCTableNo tableNo, void* rec) {
    if (Layer().StatementTrace)
        Trace("(>) SQLInsert: " + TableLabel(tableNo));
    objectText_ = TableLabel(tableNo);
    currentTableNo_ = tableNo;
    currentRecord_ = rec;
    currentRecordSize_ = Layer().Catalogue.RecordSize(tableNo);
    // Counted before the outcome is known, so a refused insert moves the count too.
    Layer().TableWrites.Count(tableNo);
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    // The same record inserted again into the same table on the direct SQLite backend keeps its
    // parameters bound: they point at the same buffers, and only the values are staged anew.
    const bool bound = insertBound_ && layout != nullptr && binding_.HasParams() &&
                       binding_.Layout() == layout && binding_.Record() == rec;
    // Looked for before BeforeWrite, so a record with an impossible date is refused before it is
    // prepared for writing.
    const TColumnDesc* date = layout != nullptr ? FirstImpossibleDate(*layout, rec) : nullptr;
    if (!bound || date != nullptr)
        ReleaseBinding();
    if (layout == nullptr) {
        RefuseTable(tableNo);
    } else if (date != nullptr) {
        RefuseDate(*date, *layout);
    } else {
        BeforeWrite(*layout, rec);
        if (!bound)
            binding_.ForParams(*layout, rec, db_.RealDigits());
        // Stages the record's current values for sending and answers a column that cannot be sent,
        // or nullptr. This runs on a kept binding too, since the caller may have changed the
        // record.
        if (const TColumnDesc* column = binding_.StageParams()) {
            RefuseField(*column, *layout, rec);
        } else if (ODBCSucceeded(PrepareText(InsertTextOf(*layout)))) {
            if (!bound) {
                lastReturnCode_ = binding_.BindParams(hstmt_, Layer());
                insertBound_ = Succeeded() && db_.SQLiteDirect();
            }
            if (Succeeded()) {
                lastReturnCode_ = Layer().ODBC().SQLExecute(hstmt_);
                CheckError();
            }
        }
    }
    Trace("(<) SQLInsert");
    return lastReturnCode_;
}

// The key values stand in the text itself, not in parameters. rowsChanged_ stays -1 until a delete
// has run and been counted.
RETCODE ODBCSTMT::SQLDelete(ODBCTableNo tableNo, const void* rec) {
    if (Layer().StatementTrace)
        Trace("(>) SQLDelete: " + TableLabel(tableNo));
    rowsChanged_ = -1;
    ReleaseBinding();
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    std::string condition;
    const TColumnDesc* date = layout != nullptr ? FirstImpossibleKeyDate(*layout, rec) : nullptr;
    const TColumnDesc* bad =
        layout != nullptr && date == nullptr ? KeyCondition(*layout, rec, db_, condition) : nullptr;
    if (layout == nullptr || date != nullptr || bad != nullptr) {
        objectText_ = TableLabel(tableNo);
        if (layout == nullptr)
            RefuseTable(tableNo);
        else if (date != nullptr)
            RefuseDate(*date, *layout);
        else
            RefuseField(*bad, *layout, rec);
    } else {
        std::string sql = std::string("delete from ") + layout->Name + " ";
        // A table without a key condition gets no where clause: all its rows are deleted and the
        // record is not read.
        if (!condition.empty())
            sql += "where " + condition + " ";
        Layer().TableWrites.Count(tableNo);
        if (ODBCSucceeded(ExecText(sql)))
            CountRowsChanged();
    }
    Trace("(<) SQLDelete");
    return lastReturnCode_;
}

// Writes all of rec to the row named by the key in keyRec. Two different records move a row to a
// new key.
RETCODE ODBCSTMT::DoSQLUpdate(ODBCTableNo tableNo, void* rec, const void* keyRec) {
    if (Layer().StatementTrace)
        Trace("(>) DoSQLUpdate: " + TableLabel(tableNo));
    objectText_ = TableLabel(tableNo);
    rowsChanged_ = -1;
    ReleaseBinding();
    const TTableLayout* layout = Layer().Catalogue.Layout(tableNo);
    if (layout == nullptr) {
        RefuseTable(tableNo);
        Trace("(<) DoSQLUpdate");
        return lastReturnCode_;
    }
    // Both records are checked, but keyRec only in its key columns, as nothing else of it is used.
    const TColumnDesc* date = FirstImpossibleDate(*layout, rec);
    if (date == nullptr)
        date = FirstImpossibleKeyDate(*layout, keyRec);
    if (date != nullptr) {
        RefuseDate(*date, *layout);
        Trace("(<) DoSQLUpdate");
        return lastReturnCode_;
    }
    BeforeWrite(*layout, rec);
    Layer().TableWrites.Count(tableNo);
    binding_.ForParams(*layout, rec, db_.RealDigits());
    std::string condition;
    const TColumnDesc* bad = binding_.StageParams();
    const void* badRec = rec;
    if (bad == nullptr) {
        // Built after rec has been prepared, so when both pointers name one record the condition
        // uses the prepared key. badRec follows the record at fault for the message.
        bad = KeyCondition(*layout, keyRec, db_, condition);
        badRec = keyRec;
    }
    if (bad != nullptr) {
        RefuseField(*bad, *layout, badRec);
    } else {
        // A table without a key condition leaves whereText_ as it was; the statement text below
        // then takes an empty string instead, and the update sets all rows.
        if (!condition.empty())
            whereText_ = " where " + condition + " ";
        const std::string sql = UpdateText(*layout) + (condition.empty() ? std::string() : whereText_);
        if (ODBCSucceeded(PrepareText(sql))) {
            lastReturnCode_ = binding_.BindParams(hstmt_, Layer());
            if (Succeeded()) {
                lastReturnCode_ = Layer().ODBC().SQLExecute(hstmt_);
                if (CheckError())
                    CountRowsChanged();
            }
        }
    }
    Trace("(<) DoSQLUpdate");
    return lastReturnCode_;
}

// The key comes from the record being written, so this form cannot change a row's key; the row
// must already be stored under it.
RETCODE ODBCSTMT::SQLUpdate(ODBCTableNo tableNo, void* rec) {
    if (Layer().StatementTrace)
        Trace("(>) SQLUpdate: " + TableLabel(tableNo));
    DoSQLUpdate(tableNo, rec, rec);
    Trace("(<) SQLUpdate");
    return lastReturnCode_;
}

} // namespace kv
