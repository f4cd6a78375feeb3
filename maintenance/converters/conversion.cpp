// The statements of a converter step on one database.
#include "maintenance/converters/conversion.h"

#include <csignal>
#include <cstdlib>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv::upg {

namespace {

// Sends the SQL of one converter step through a single reused ODBC statement and turns failures
// into exceptions. Column changes, table drops and version stamps are put together from Exec
// calls, so each of their statements is checked and counted the same way. Version reads take a
// separate query on the same connection and are not counted. IsAccess decides the dialect wherever
// type names, timestamps or table creation differ.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Pads to at least two digits and never cuts: 7 gives "07", 12 stays "12".
std::string Two(int value) {
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

// Pads a year to four digits, so 987 gives "0987".
std::string Four(int value) {
    std::string s = std::to_string(value);
    while (s.size() < 4)
        s = "0" + s;
    return s;
}

} // namespace

TStatementCounter::TStatementCounter() {
    // An unset variable, a text that is no integer, zero or a negative number leaves killAfter_ at
    // 0, which Count takes as no limit.
    if (const char* text = std::getenv("KORVANE_UPG_KILL_AFTER")) {
        int32_t n = 0;
        if (TryStrToInt(text, n) && n > 0)
            killAfter_ = n;
    }
}

void TStatementCounter::Count() {
    ++sent_;
    // The statement just sent is already in sent_, so a limit of 1 stops after the first one.
    // SIGKILL cannot be caught: no destructor and no rollback runs in this process.
    if (killAfter_ > 0 && sent_ >= killAfter_)
        std::raise(SIGKILL);
}

TConversion::TConversion(ODBCdbCl& db, std::string dsn, TStatementCounter& counter)
    : db_(db), dsn_(std::move(dsn)), counter_(counter), stmt_(std::make_unique<ODBCSTMT>(db)) {
    // One statement object serves every Exec, so a handle that did not open is reported here,
    // before the step has changed anything through it.
    if (!stmt_->Succeeded() || stmt_->StatementHandle() == nullptr)
        throw EKvFatalErr(Format(StripTranslationPrefix("¤0 Kunne ikke åbne ODBC-markør til %0:s"), {dsn_}));
}

TConversion::~TConversion() = default;

bool TConversion::IsAccess() const {
    return db_.IsAccess();
}

void TConversion::Exec(const std::string& sql) {
    // The layer raises with the diagnostics in the message (its console mode, set by the frame);
    // the check below is for a layer whose switches a caller turned off.
    stmt_->SQLExecDirect(sql);
    if (!stmt_->Succeeded())
        throw EKvFatalErr("SQL-stmt: '" + sql + "'");
    // The handle is reused by the next Exec, so this statement is ended first. A statement that
    // failed has raised above and is not counted.
    stmt_->SQLCancel();
    counter_.Count();
}

// Callers name types in Access words, which pass through unchanged on Access. Elsewhere the match
// ignores case, and a type outside the list is returned as the caller spelt it.
std::string TConversion::ColumnType(const std::string& accessType) const {
    if (IsAccess())
        return accessType;
    // As the catalogue's create texts write them, so that a converted table and a new one agree.
    const std::string upper = Upper(accessType);
    if (upper == "LONG")
        return "INTEGER";
    if (upper == "DOUBLE")
        return "double precision";
    if (upper == "DATE")
        return "date";
    // The prefix includes the parenthesis, and substr(4) keeps it with the width: "CHAR(254)"
    // becomes "char(254)".
    if (upper.rfind("CHAR(", 0) == 0)
        return "char" + accessType.substr(4);
    return accessType;
}

// Sends two statements, so it counts twice. defaultValue goes into the SQL as it stands, so a text
// needs its own quotes, as in "' '". The update has no where clause and fills the rows that
// existed before the column did.
void TConversion::AddColumn(const std::string& table, const std::string& column,
                            const std::string& accessType, const std::string& defaultValue) {
    Exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + ColumnType(accessType) + ";");
    Exec("UPDATE " + table + " SET " + column + " = " + defaultValue + ";");
}

void TConversion::DropColumn(const std::string& table, const std::string& column) {
    Exec("ALTER TABLE " + table + " DROP COLUMN " + column + ";");
}

void TConversion::DropTableIfExists(const std::string& table) {
    // A failed drop would end a PostgreSQL transaction: ask for none.
    Exec(IsAccess() ? "drop table " + table : "drop table if exists " + table);
}

// Parks the contents in a spare column while the old one is dropped and added again, in eight
// counted statements. For a column KOM the spare is KOMX, a name the table must not already use.
// Each copy has to come before the drop that follows it, or the contents are lost. A null is
// copied as null over the ' ' default.
void TConversion::WidenToChar254(const std::string& table, const std::string& column) {
    const std::string spare = column + "X";
    AddColumn(table, spare, "CHAR(254)", "' '");
    Exec("UPDATE " + table + " SET " + spare + " = " + column + ";");
    DropColumn(table, column);
    AddColumn(table, column, "CHAR(254)", "' '");
    Exec("UPDATE " + table + " SET " + column + " = " + spare + ";");
    DropColumn(table, spare);
}

std::string TConversion::DateLiteral(TDateRec d) const {
    std::string s;
    db_.SQLDate(d, s);
    return s;
}

std::string TConversion::TimestampLiteral(const TTimeStampRec& t) const {
    // Access takes month-day-year between number signs without padding: 1 August 2002 at 07:05:00
    // gives #8-1-2002 7:5:0#. The other branch writes the ODBC escape, whose parts have fixed
    // widths: {ts '2002-08-01 07:05:00'}.
    if (IsAccess())
        return "#" + std::to_string(t.month) + "-" + std::to_string(t.day) + "-" + std::to_string(t.year) +
               " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
               std::to_string(t.second) + "#";
    return "{ts '" + Four(t.year) + "-" + Two(t.month) + "-" + Two(t.day) + " " + Two(t.hour) + ":" +
           Two(t.minute) + ":" + Two(t.second) + "'}";
}

namespace {

// The first row's integer; -1 without a row. A database that cannot be read raises the driver's
// text (a locked file must not pass for one without a version).
int32_t ReadOneInteger(ODBCdbCl& db, const std::string& sql) {
    int32_t value = -1;
    TDynSQL query("strukturversion", db);
    // The query writes into value through this address, so value must outlive it. Only the first
    // row is used.
    query.AddColumn("v", &value, 'I');
    query.Execute(sql);
    return query.Succeeded() ? value : -1;
}

} // namespace

int32_t TConversion::PropertyVersion() {
    return ReadOneInteger(db_, "select AED_STRUKTUR_VERS from M_ADMEJDDATA");
}

int32_t TConversion::NormVersion() {
    return ReadOneInteger(db_, "select STV_STRUKVERS from M_STRUKVERS");
}

// There is no where clause, so each row of the table gets the stamp. Time, initials and version
// change in one statement. SQLQuote keeps a quote in the initials, as in O'B, inside the literal.
void TConversion::StampPropertyVersion(int32_t version, const std::string& initialsUtf8) {
    Exec("UPDATE M_ADMEJDDATA SET AED_OPTID = " + TimestampLiteral(GetNowTimestamp()) +
         ", AED_REDIGERETAF = " + SQLQuote(initialsUtf8) +
         ", AED_STRUKTUR_VERS = " + std::to_string(version) + ";");
}

// Replaces the whole table, so exactly one row with the new version remains whatever it held
// before. The layout is the Gen2 one for every version passed in.
void TConversion::StampNormVersion(int32_t version) {
    DropTableIfExists("M_STRUKVERS");
    const TTableLayout* layout = FindTableLayout(TSchemaGeneration::Gen2, M_STRUKVERS);
    Exec(CreateTableText(*layout, IsAccess() ? TSqlDialect::Access : TSqlDialect::Other));
    Exec("INSERT INTO M_STRUKVERS (STV_STRUKVERS) VALUES (" + std::to_string(version) + ");");
}

// Harvest year 2002 gives 1 August 2001. year - 1 must fit in 16 bits.
TDateRec HarvestYearStart(int32_t year) {
    return TDateRec{static_cast<int16_t>(year - 1), 8, 1};
}

} // namespace kv::upg
