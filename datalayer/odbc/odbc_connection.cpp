// Opening and closing connections on the shared environment, and the dialect's date literal.
#include "datalayer/odbc/odbc_connection.h"

#include <algorithm>
#include <vector>

#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/sqlite_backend.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

SQLCHAR* Text(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

std::string Padded(int value, int digits) {
    std::string text = std::to_string(value);
    if (value >= 0 && static_cast<int>(text.size()) < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

} // namespace

ODBCdbCl::ODBCdbCl(const std::string& dsn, const std::string& userName, const std::string& password,
                   TODBCLayer& layer)
    : layer_(layer) {
    JoinEnvironment();
    try {
        AllocateConnection();
        std::optional<std::string> connStr;
        if (layer_.GetODBCConnectString)
            connStr = layer_.GetODBCConnectString(dsn, userName, password);
        if (connStr) {
            ConnectByString(*connStr);
            return;
        }
        lastReturnCode_ = layer_.ODBC().SQLConnect(hdbc_, Text(dsn), SQL_NTS, Text(userName), SQL_NTS,
                                                   Text(password), SQL_NTS);
        FinishConnect();
    } catch (...) {
        // The configuration hook failed: leave the environment as if this object never was.
        Release();
        throw;
    }
}

ODBCdbCl::ODBCdbCl(Unconnected, TODBCLayer& layer) : layer_(layer) {
    JoinEnvironment();
}

ODBCdbCl::~ODBCdbCl() {
    Release();
}

void ODBCdbCl::Release() noexcept {
    // Report hooks must not escape a destructor, and the user count must go down in any case.
    try {
        Disconnect();
    } catch (...) {
    }
    if (--layer_.ODBCEnvUsers != 0 || layer_.ODBCEnvHandle == nullptr)
        return;
    lastReturnCode_ = layer_.ODBC().SQLFreeEnv(layer_.ODBCEnvHandle);
    layer_.ODBCEnvHandle = nullptr;
    try {
        if (lastReturnCode_ != SQL_SUCCESS)
            ReportODBCError(nullptr, nullptr, nullptr, lastReturnCode_, layer_);
    } catch (...) {
    }
}

void ODBCdbCl::JoinEnvironment() {
    ++layer_.ODBCEnvUsers;
    if (layer_.ODBCEnvHandle != nullptr)
        return;
    lastReturnCode_ = layer_.ODBC().SQLAllocEnv(&layer_.ODBCEnvHandle);
    if (lastReturnCode_ != SQL_SUCCESS)
        Report();
}

void ODBCdbCl::AllocateConnection() {
    hdbc_ = nullptr;
    lastReturnCode_ = layer_.ODBC().SQLAllocConnect(layer_.ODBCEnvHandle, &hdbc_);
    if (lastReturnCode_ != SQL_SUCCESS)
        Report();
}

void ODBCdbCl::DriverConnect(const std::string& connStr) {
    Disconnect();
    AllocateConnection();
    ConnectByString(connStr);
}

void ODBCdbCl::ConnectByString(const std::string& connStr) {
    // A SQLite file is opened by the layer itself unless the configuration asks for the driver.
    if (!SendsSQLiteThroughODBC(layer_) && SQLiteConnectTarget(connStr)) {
        if (hdbc_ != nullptr)
            layer_.ODBC().SQLFreeConnect(hdbc_);
        hdbc_ = sqlite_backend::AllocConnect();
    }
    // The completed string carries the password too: it stays on the stack and is wiped.
    std::vector<SQLCHAR> completed(257, 0);
    SQLSMALLINT completedLength = 0;
    lastReturnCode_ = layer_.ODBC().SQLDriverConnect(hdbc_, nullptr, Text(connStr), SQL_NTS, completed.data(),
                                                     256, &completedLength, SQL_DRIVER_NOPROMPT);
    std::fill(completed.begin(), completed.end(), 0);
    FinishConnect();
}

void ODBCdbCl::FinishConnect() {
    dbmsName_.clear();
    connected_ = ODBCSucceeded(lastReturnCode_);
    if (lastReturnCode_ != SQL_SUCCESS) {
        Report();
        return;
    }
    GetDBMSName();
    if (dbmsName_ == "PostgreSQL")
        SetSessionSettings();
}

void ODBCdbCl::SetSessionSettings() {
    HSTMT hstmt = nullptr;
    lastReturnCode_ = layer_.ODBC().SQLAllocStmt(hdbc_, &hstmt);
    if (lastReturnCode_ != SQL_SUCCESS) {
        Report();
        return;
    }
    // The driver takes the client encoding from the process's locale (a Latin-1 locale, which Qt
    // sets from the environment, stored "Græs" as "GrÃ¦s"); the layer's texts are UTF-8 always.
    // Without a lock timeout a row another session holds blocks a write for ever; SQLite gives up
    // after its busy timeout, and PostgreSQL now does the same, reported the same way.
    const std::string settings[] = {
        "SET client_encoding TO 'UTF8'",
        "SET lock_timeout = " + std::to_string(std::max(layer_.LockTimeoutMs, 1)),
    };
    for (const std::string& sql : settings) {
        lastReturnCode_ = layer_.ODBC().SQLExecDirect(hstmt, Text(sql), SQL_NTS);
        if (lastReturnCode_ != SQL_SUCCESS)
            ReportODBCError(layer_.ODBCEnvHandle, hdbc_, hstmt, lastReturnCode_, layer_);
    }
    layer_.ODBC().SQLFreeStmt(hstmt, SQL_DROP);
}

void ODBCdbCl::GetDBMSName() {
    SQLCHAR name[257] = {};
    SQLSMALLINT length = 0;
    lastReturnCode_ = layer_.ODBC().SQLGetInfo(hdbc_, SQL_DBMS_NAME, name, sizeof name, &length);
    name[sizeof name - 1] = 0;
    dbmsName_ = reinterpret_cast<const char*>(name);
    if (lastReturnCode_ != SQL_SUCCESS)
        Report();
}

void ODBCdbCl::Report() {
    ReportODBCError(layer_.ODBCEnvHandle, hdbc_, nullptr, lastReturnCode_, layer_);
}

void ODBCdbCl::Disconnect() {
    if (hdbc_ == nullptr)
        return;
    // A connect that failed leaves nothing to disconnect; asking would only show a spurious error.
    if (connected_) {
        lastReturnCode_ = layer_.ODBC().SQLDisconnect(hdbc_);
        if (lastReturnCode_ != SQL_SUCCESS)
            Report();
        connected_ = false;
    }
    lastReturnCode_ = layer_.ODBC().SQLFreeConnect(hdbc_);
    if (lastReturnCode_ != SQL_SUCCESS)
        Report();
    hdbc_ = nullptr;
    dbmsName_.clear();
}

bool ODBCdbCl::SQLiteDirect() const {
    return sqlite_backend::IsHandle(hdbc_);
}

bool ODBCdbCl::Succeeded() const {
    return ODBCSucceeded(lastReturnCode_);
}

void ODBCdbCl::SQLDate(TDateRec d, std::string& s) const {
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of concatenations.
    std::string text;
    if (IsAccess()) {
        text.append("#").append(std::to_string(d.month)).append("-").append(std::to_string(d.day));
        text.append("-").append(std::to_string(d.year)).append("#");
    } else {
        if (d.month < 1 || d.month > 12)
            throw ERangeError("Range check error");
        text.append("{d '").append(Padded(d.year, 4)).append("-").append(Padded(d.month, 2));
        text.append("-").append(Padded(d.day, 2)).append("'}");
    }
    s = std::move(text);
}

} // namespace kv
