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

std::string StatementError(ODBCSTMT& stmt) {
    RETCODE code = stmt.LastReturnCode();
    std::string text;
    ODBCErrorText(nullptr, nullptr, stmt.StatementHandle(), code, text, stmt.Layer());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "SQL-fejl " + ODBCRetCodeName(code) : text;
}

} // namespace

TSyncDatabase::TSyncDatabase() = default;

TSyncDatabase::~TSyncDatabase() {
    Close();
}

bool TSyncDatabase::Open(const fs::path& file, std::string& error, bool forWriting, int busyTimeoutMs) {
    Close();
    std::error_code ec;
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
        ODBCErrorText(nullptr, db_->ConnectionHandle(), nullptr, code, text, db_->Layer());
        error = "Kunne ikke åbne " + file.string() + (text.empty() ? std::string() : ": " + text);
        db_.reset();
        return false;
    }
    open_ = true;
    return true;
}

void TSyncDatabase::Close() {
    open_ = false;
    db_.reset();
}

bool TSyncDatabase::Execute(const std::string& sql, std::string& error) {
    TQuietODBCErrors quiet(db_->Layer());
    ODBCSTMT stmt(*db_);
    stmt.SQLExecDirect(sql);
    if (stmt.Succeeded())
        return true;
    error = StatementError(stmt);
    return false;
}

TQueryResult TSyncDatabase::Query(TDynSQL& query, const std::string& sql, std::string& error) {
    TQuietODBCErrors quiet(db_->Layer());
    const RETCODE code = query.Execute(sql);
    if (query.Succeeded())
        return TQueryResult::Row;
    if (code == SQL_NO_DATA_FOUND)
        return TQueryResult::NoRow;
    error = StatementError(query.Stmt());
    return TQueryResult::Failed;
}

TQueryResult TSyncDatabase::Next(TDynSQL& query, std::string& error) {
    TQuietODBCErrors quiet(db_->Layer());
    const RETCODE code = query.Fetch();
    if (query.Succeeded())
        return TQueryResult::Row;
    if (code == SQL_NO_DATA_FOUND)
        return TQueryResult::NoRow;
    error = StatementError(query.Stmt());
    return TQueryResult::Failed;
}

std::string NowLiteral() {
    return "{ts " + SQLQuote(SQLiteTimestampText(GetNowTimestamp())) + "}";
}

} // namespace kv::pocksync
