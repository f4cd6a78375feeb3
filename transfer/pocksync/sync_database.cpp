// The synchroniser's database files: connect, execute and query with the failure as a text.
#include "transfer/pocksync/sync_database.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "datalayer/odbc/sqlite_backend_values.h"

#include <system_error>

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

// While it lives, a failing call of the layer raises with the driver's diagnostics in its text
// (the console programs' form) and shows no box: the text goes to the run log instead. The
// layer's switches are put back after.
class TCollectedErrors {
public:
    // The old values are saved in the initialiser list, before the body overwrites the switches.
    // The object keeps a reference, so the layer must outlive it.
    explicit TCollectedErrors(TODBCLayer& layer)
        : layer_(layer), show_(layer.ShowODBCErrors), raise_(layer.RaiseODBCErrors),
          console_(layer.ConsoleProgram) {
        layer_.ShowODBCErrors = false;
        layer_.RaiseODBCErrors = true;
        layer_.ConsoleProgram = true;
    }
    ~TCollectedErrors() {
        layer_.ShowODBCErrors = show_;
        layer_.RaiseODBCErrors = raise_;
        layer_.ConsoleProgram = console_;
    }
    TCollectedErrors(const TCollectedErrors&) = delete;
    TCollectedErrors& operator=(const TCollectedErrors&) = delete;

private:
    TODBCLayer& layer_;
    bool show_, raise_, console_;
};

// The driver's own words: the diagnostics before the layer's "ODBC fejl sted" line.
std::string Diagnostics(const std::string& raised) {
    // For example, "no such table\r\nODBC fejl sted ..." becomes "no such table".
    std::string text = raised;
    // When the layer's line comes first there is nothing before it, so the whole text is kept
    // instead of being erased to nothing.
    if (const size_t layerLine = text.find("ODBC fejl sted"); layerLine != std::string::npos && layerLine > 0)
        text.erase(layerLine);
    // Trimming comes before the replacement below, so that closing line breaks vanish and only
    // inner ones turn into blanks. The result is a single line for the log.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

// Defined here because the header only declares ODBCdbCl, and the unique_ptr needs the complete
// type to destroy it.
TSyncDatabase::TSyncDatabase() = default;

TSyncDatabase::~TSyncDatabase() {
    Close();
}

bool TSyncDatabase::Open(const fs::path& file, std::string& error, bool forWriting, int busyTimeoutMs) {
    // Any earlier connection is dropped first, so a failed Open leaves the object closed and not
    // on the previous file.
    Close();
    std::error_code ec;
    // The overload with an error code does not raise. A folder or other non-regular file is
    // refused with the same text as a missing one.
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) {
        error = "Filen findes ikke: " + file.string();
        return false;
    }
    if (forWriting && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        error = "Filen er skrivebeskyttet: " + file.string();
        return false;
    }
    db_ = std::make_unique<ODBCdbCl>(ODBCdbCl::Unconnected{});
    TQuietODBCErrors quiet(db_->Layer());
    db_->DriverConnect(SQLiteConnectString(file, true, busyTimeoutMs));
    if (!db_->Succeeded()) {
        RETCODE code = db_->LastReturnCode();
        std::string text;
        // The driver's text is read through the connection handle, so this must come before the
        // connection is dropped.
        ODBCErrorText(nullptr, db_->ConnectionHandle(), nullptr, code, text, db_->Layer());
        error = "Kunne ikke åbne " + file.string() + (text.empty() ? std::string() : ": " + text);
        db_.reset();
        return false;
    }
    open_ = true;
    return true;
}

// May be called repeatedly or without an Open, as resetting an empty pointer does nothing.
void TSyncDatabase::Close() {
    open_ = false;
    db_.reset();
}

// Needs a successful Open first, since db_ is null before that. The error text is written only on
// failure; after success it keeps its former content.
bool TSyncDatabase::Execute(const std::string& sql, std::string& error) {
    TCollectedErrors collected(db_->Layer());
    try {
        ODBCSTMT stmt(*db_);
        stmt.SQLExecDirect(sql);
        return true;
    } catch (const std::exception& e) {
        error = Diagnostics(e.what());
        return false;
    }
}

// The collected errors turn a driver failure into an exception, so the return code only has to
// tell the end of the data from a row. The caller binds the columns beforehand and finds the first
// row's values in them.
TQueryResult TSyncDatabase::Query(TDynSQL& query, const std::string& sql, std::string& error) {
    TCollectedErrors collected(db_->Layer());
    try {
        return query.Execute(sql) == SQL_NO_DATA_FOUND ? TQueryResult::NoRow : TQueryResult::Row;
    } catch (const std::exception& e) {
        error = Diagnostics(e.what());
        return TQueryResult::Failed;
    }
}

// Meant to follow a Query that gave Row, with the same query object; each call overwrites the
// bound columns.
TQueryResult TSyncDatabase::Next(TDynSQL& query, std::string& error) {
    TCollectedErrors collected(db_->Layer());
    try {
        return query.Fetch() == SQL_NO_DATA_FOUND ? TQueryResult::NoRow : TQueryResult::Row;
    } catch (const std::exception& e) {
        error = Diagnostics(e.what());
        return TQueryResult::Failed;
    }
}

std::string NowLiteral() {
    return "{ts " + SQLQuote(SQLiteTimestampText(GetNowTimestamp())) + "}";
}

} // namespace kv::pocksync
