// The layer's connection to one database, and the SQL dialect it speaks.
//
// All connections of one copy of the layer share its environment handle: the first allocates
// it, the last frees it. A connection that fails is reported, never raised; callers test
// Succeeded(). The dialect is Access only when the DBMS calls itself exactly "ACCESS".
#pragma once

#include <string>

#include "datalayer/general/date_records.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_types.h"

namespace kv {

class ODBCdbCl {
public:
    // Connects by the connect string the layer's GetODBCConnectString gives for dsn (never
    // prompting), else by data source name, user and password.
    ODBCdbCl(const std::string& dsn, const std::string& userName, const std::string& password,
             TODBCLayer& layer = ODBCLayer());
    // Ledgnum's CreateUnconnected: joins the shared environment and opens nothing.
    struct Unconnected {};
    explicit ODBCdbCl(Unconnected, TODBCLayer& layer = ODBCLayer());
    // Disconnects and frees; the last connection also frees the environment. Free every
    // statement of the connection first.
    ~ODBCdbCl();
    ODBCdbCl(const ODBCdbCl&) = delete;
    ODBCdbCl& operator=(const ODBCdbCl&) = delete;

    // Ledgnum's DriverConnect: drops an open connection, then connects by connStr.
    void DriverConnect(const std::string& connStr);
    // Drops the connection and keeps the object (a file database may then be copied or
    // replaced); DriverConnect opens it again. Free the connection's statements first.
    void Close() { Disconnect(); }

    bool Succeeded() const;
    RETCODE LastReturnCode() const { return lastReturnCode_; }

    // Reads the DBMS name (after a connect that answered 0).
    void GetDBMSName();
    const std::string& DBMSName() const { return dbmsName_; }
    bool IsAccess() const { return dbmsName_ == "ACCESS"; }
    bool IsNotAccess() const { return !IsAccess(); }
    // Whether the connection is the layer's own on a SQLite file (not through the driver manager).
    bool SQLiteDirect() const;
    // Significant digits of the reals the driver hands back: the SQLite3 ODBC driver reads every
    // real as SQLite's 15-digit text, so the layer writes reals there rounded to 15 digits and a
    // row read back keeps the key it was written with. 17 (every double exactly) elsewhere, the
    // layer's own SQLite connections included.
    int RealDigits() const { return dbmsName_ == "SQLite" && !SQLiteDirect() ? 15 : 17; }
    // Whether the layer fetches numbers and dates as text and reads them itself: the SQLite3 ODBC
    // driver converts a stored value to the bound type without a word ('abc' in an integer column
    // reads 0, 2004-02-30 is taken as a date), where a value that does not fit must be refused.
    bool FetchesValuesAsText() const { return dbmsName_ == "SQLite" && !SQLiteDirect(); }

    // The date literal of the dialect: #m-d-yyyy# for Access, {d 'yyyy-mm-dd'} otherwise. In
    // the other dialect a month outside 1 to 12 raises ERangeError.
    void SQLDate(TDateRec d, std::string& s) const;

    // Whether a TODBCTransaction holds the connection's commits back.
    bool InTransaction() const { return transactionDepth_ > 0; }

    HDBC ConnectionHandle() const { return hdbc_; }
    TODBCLayer& Layer() const { return layer_; }

private:
    friend class TODBCTransaction;
    void JoinEnvironment();
    void AllocateConnection();
    void ConnectByString(const std::string& connStr);
    void FinishConnect();
    // PostgreSQL: UTF-8 as the client encoding whatever the locale, and the layer's lock timeout.
    void SetSessionSettings();
    void Report();
    void Disconnect();
    void Release() noexcept;

    TODBCLayer& layer_;
    RETCODE lastReturnCode_ = 0;
    std::string dbmsName_;
    HDBC hdbc_ = nullptr;
    bool connected_ = false;
    // The guards of TODBCTransaction open on the connection, and whether an inner one failed.
    int transactionDepth_ = 0;
    bool transactionDoomed_ = false;
};

} // namespace kv
