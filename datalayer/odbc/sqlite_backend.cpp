// The ODBC entries of the direct SQLite backend.
#include "datalayer/odbc/sqlite_backend.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "datalayer/odbc/sqlite_backend_connection.h"
#include "datalayer/odbc/sqlite_backend_statement.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv::sqlite_backend {

namespace {

// What a handle points at, checked before every use: a stale or foreign handle is refused.
enum class Kind : uint32_t { Connection = 0x4B56430A, Statement = 0x4B56530A, Freed = 0 };

// Turns ODBC-style calls into calls on the connection and statement objects behind the handles. An
// entry resolves its handle first and answers SQL_INVALID_HANDLE when that fails; then it forwards
// the call, and a failure leaves a record that Error hands out later. A connection is allocated,
// connected and only then gives statements, which refer back to it and so must be freed before it.
// Each connection keeps at most one dropped statement for reuse.
struct ConnectionObject;

struct StatementObject {
    StatementObject(TSQLiteConnection& c, ConnectionObject& o) : statement(c), owner(o) {}
    Kind kind = Kind::Statement;
    TSQLiteStatementHandle statement;
    ConnectionObject& owner;
};

// spare is declared after connection and so destroyed before it, which matters because the
// statement kept there was built on that connection.
struct ConnectionObject {
    Kind kind = Kind::Connection;
    TSQLiteConnection connection;
    // The last statement freed, kept for the next allocation with what it grew: a program that
    // cancels a statement between two uses frees and allocates it each time.
    std::unique_ptr<StatementObject> spare;
};

// An alignment of at least 2 leaves the lowest address bit zero, free to carry the mark of a
// handle.
static_assert(alignof(ConnectionObject) >= 2 && alignof(StatementObject) >= 2);

// An object at 0x1000 gets the handle 0x1001. The handle must go back through FromHandle before it
// is used as an address.
template <class T> void* ToHandle(T* object) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(object) | 1);
}

// Null and even values are turned away before anything is read through them. A dropped statement
// waiting as the spare is refused by its kind, as its memory is still there.
template <class T> T* FromHandle(void* handle, Kind kind) {
    if (!IsHandle(handle))
        return nullptr;
    T* object = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(handle) & ~std::uintptr_t(1));
    return object->kind == kind ? object : nullptr;
}

ConnectionObject* ConnectionOf(SQLHDBC dbc) {
    return FromHandle<ConnectionObject>(dbc, Kind::Connection);
}

StatementObject* StatementOf(SQLHSTMT stmt) {
    return FromHandle<StatementObject>(stmt, Kind::Statement);
}

// The view copies nothing, so the caller's buffer must last as long as the view is used. A length
// other than SQL_NTS must be a count of bytes, not negative, as the cast would make a huge size of
// it.
std::string_view Text(const SQLCHAR* text, SQLINTEGER length) {
    if (text == nullptr)
        return {};
    const char* chars = reinterpret_cast<const char*>(text);
    return length == SQL_NTS ? std::string_view(chars) : std::string_view(chars, static_cast<size_t>(length));
}

// Copies text into a buffer of size bytes with its terminator, as ODBC does: cut to fit.
void CopyOut(std::string_view text, SQLCHAR* buffer, SQLSMALLINT size, SQLSMALLINT* length) {
    // The full length is reported even when the copy is cut, so the caller can see that something
    // is lacking. It stops at 32767, the largest SQLSMALLINT.
    if (length != nullptr)
        *length = static_cast<SQLSMALLINT>(std::min<size_t>(text.size(), 32767));
    // With a size of 0 there is no room even for the terminator.
    if (buffer == nullptr || size <= 0)
        return;
    // One byte is kept for the terminator: a size of 4 and the text "SQLite" give "SQL" and a NUL,
    // with 6 reported as the length.
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

} // namespace

SQLHDBC AllocConnect() {
    return ToHandle(new ConnectionObject);
}

SQLRETURN DriverConnect(SQLHDBC dbc, const SQLCHAR* connStr, SQLSMALLINT connStrLen, SQLCHAR* completed,
                        SQLSMALLINT completedSize, SQLSMALLINT* completedLen) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    // Records of an earlier call go first, so that Error afterwards tells of this call alone.
    c->connection.Diagnostics().Clear();
    const std::string_view text = Text(connStr, connStrLen);
    const auto target = SQLiteConnectTarget(text);
    if (!target) {
        c->connection.Diagnostics().Add(
            SQLiteBackendFailure("IM002", "Forbindelsen nævner ikke SQLite3-driveren og en databasefil"));
        return SQL_ERROR;
    }
    // Connect has added its own record when it returns false, so none is added here.
    if (!c->connection.Connect(*target))
        return SQL_ERROR;
    // The completed string is the one passed in, with nothing filled in.
    CopyOut(text, completed, completedSize, completedLen);
    return SQL_SUCCESS;
}

SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT infoType, SQLPOINTER buffer, SQLSMALLINT bufferSize,
                  SQLSMALLINT* length) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    c->connection.Diagnostics().Clear();
    // Held in a local because answer is only a view of it, and must stay valid until CopyOut has
    // run.
    const std::string version = SqliteVersion();
    std::string_view answer;
    if (infoType == SQL_DBMS_NAME)
        answer = "SQLite";
    else if (infoType == SQL_DBMS_VER)
        answer = version;
    else {
        c->connection.Diagnostics().Add(SQLiteBackendFailure(
            "S1096", "Oplysning " + std::to_string(infoType) + " gives ikke af SQLite-forbindelsen"));
        return SQL_ERROR;
    }
    CopyOut(answer, static_cast<SQLCHAR*>(buffer), bufferSize, length);
    return SQL_SUCCESS;
}

SQLRETURN SetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    c->connection.Diagnostics().Clear();
    if (option != SQL_AUTOCOMMIT) {
        c->connection.Diagnostics().Add(SQLiteBackendFailure(
            "S1C00", "Valg " + std::to_string(option) + " understøttes ikke af SQLite-forbindelsen"));
        return SQL_ERROR;
    }
    // Any value other than SQL_AUTOCOMMIT_OFF switches auto-commit on, which may have to commit an
    // open transaction and can fail there.
    return c->connection.SetAutoCommit(value != SQL_AUTOCOMMIT_OFF) ? SQL_SUCCESS : SQL_ERROR;
}

SQLRETURN Transact(SQLHDBC dbc, SQLUSMALLINT completion) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    c->connection.Diagnostics().Clear();
    // Any completion other than SQL_COMMIT rolls back.
    return c->connection.EndTransaction(completion == SQL_COMMIT) ? SQL_SUCCESS : SQL_ERROR;
}

SQLRETURN Disconnect(SQLHDBC dbc) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    c->connection.Diagnostics().Clear();
    // An open transaction of auto-commit off is rolled back by the close.
    c->connection.Disconnect();
    return SQL_SUCCESS;
}

SQLRETURN FreeConnect(SQLHDBC dbc) {
    ConnectionObject* c = ConnectionOf(dbc);
    if (c == nullptr)
        return SQL_INVALID_HANDLE;
    c->kind = Kind::Freed;
    delete c;
    return SQL_SUCCESS;
}

SQLRETURN AllocStmt(SQLHDBC dbc, SQLHSTMT* stmt) {
    ConnectionObject* c = ConnectionOf(dbc);
    // Cleared before the checks, so that a failed call leaves a null handle and not an old one.
    if (stmt != nullptr)
        *stmt = nullptr;
    if (c == nullptr || stmt == nullptr)
        return SQL_INVALID_HANDLE;
    c->connection.Diagnostics().Clear();
    // A statement needs an open file. After Disconnect this is refused too, even with a spare at
    // hand.
    if (!c->connection.Connected()) {
        c->connection.Diagnostics().Add(
            SQLiteBackendFailure("08003", "Forbindelsen til databasen er ikke åben"));
        return SQL_ERROR;
    }
    // The spare was built on this same connection, so its references still hold and it can be used
    // again without construction.
    StatementObject* s = c->spare != nullptr ? c->spare.release() : new StatementObject(c->connection, *c);
    // A spare comes back marked Freed; without this its new handle would be refused by every
    // entry.
    s->kind = Kind::Statement;
    *stmt = ToHandle(s);
    return SQL_SUCCESS;
}

SQLRETURN FreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
    StatementObject* s = StatementOf(stmt);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    if (option == SQL_DROP) {
        // Marked before it becomes the spare, so that the old handle is refused while the object
        // waits. Once AllocStmt takes it again, the same handle value is valid anew.
        s->kind = Kind::Freed;
        try {
            if (s->owner.spare == nullptr) {
                // Recycle runs before the spare takes ownership: if it throws, spare is still
                // empty and the delete below is the only one.
                s->statement.Recycle();
                s->owner.spare.reset(s);
                return SQL_SUCCESS;
            }
        } catch (...) {
            // Freed as any other then.
        }
        // Reached when a spare is already kept or Recycle threw. Of two statements dropped in a
        // row, the first is kept and the second deleted.
        delete s;
        return SQL_SUCCESS;
    }
    // The other options leave the handle allocated and its kind unchanged.
    return s->statement.FreeStmt(option);
}

SQLRETURN SetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLULEN value) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.SetOption(option, value);
}

SQLRETURN GetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLPOINTER value) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.GetOption(option, value);
}

SQLRETURN Prepare(SQLHSTMT stmt, const SQLCHAR* sql, SQLINTEGER length) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.Prepare(Text(sql, length));
}

SQLRETURN ExecDirect(SQLHSTMT stmt, const SQLCHAR* sql, SQLINTEGER length) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.ExecDirect(Text(sql, length));
}

SQLRETURN Execute(SQLHSTMT stmt) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.Execute();
}

SQLRETURN Fetch(SQLHSTMT stmt) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.Fetch();
}

SQLRETURN RowCount(SQLHSTMT stmt, SQLLEN* rows) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.RowCount(rows);
}

SQLRETURN NumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE) : s->statement.NumResultCols(count);
}

SQLRETURN DescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT nameSize,
                      SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* columnSize,
                      SQLSMALLINT* decimals, SQLSMALLINT* nullable) {
    StatementObject* s = StatementOf(stmt);
    if (s == nullptr)
        return SQL_INVALID_HANDLE;
    // Fixed answers, written before the statement is asked, so they are set even when the column
    // is then refused. Each pointer may be null.
    if (columnSize != nullptr)
        *columnSize = 0;
    if (decimals != nullptr)
        *decimals = 0;
    if (nullable != nullptr)
        *nullable = SQL_NULLABLE_UNKNOWN;
    return s->statement.DescribeCol(column, reinterpret_cast<char*>(name), nameSize, nameLength, sqlType);
}

SQLRETURN BindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferSize,
                  SQLLEN* indicator) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE)
                        : s->statement.BindCol(column, cType, buffer, bufferSize, indicator);
}

SQLRETURN SetParam(SQLHSTMT stmt, SQLUSMALLINT param, SQLSMALLINT cType, SQLULEN precision, SQLPOINTER value,
                   SQLLEN* length) {
    StatementObject* s = StatementOf(stmt);
    return s == nullptr ? SQLRETURN(SQL_INVALID_HANDLE)
                        : s->statement.SetParam(param, cType, precision, value, length);
}

SQLRETURN Error(SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                SQLSMALLINT messageSize, SQLSMALLINT* messageLen) {
    TSQLiteDiagnostics* records = nullptr;
    // A statement handle wins over the connection's. When it is not valid the call fails and does
    // not fall back to dbc.
    if (stmt != nullptr) {
        StatementObject* s = StatementOf(stmt);
        if (s == nullptr)
            return SQL_INVALID_HANDLE;
        records = &s->statement.Diagnostics();
    } else {
        ConnectionObject* c = ConnectionOf(dbc);
        if (c == nullptr)
            return SQL_INVALID_HANDLE;
        records = &c->connection.Diagnostics();
    }
    if (records->Empty())
        return SQL_NO_DATA_FOUND;
    // Taking the record removes it, so a caller that repeats the call gets them in the order they
    // were added, until SQL_NO_DATA_FOUND.
    const TSQLiteDiagnostic record = records->TakeFirst();
    // Five characters of SQLSTATE and the terminator; the caller's buffer must hold these 6 bytes.
    CopyOut(record.SqlState, sqlState, 6, nullptr);
    if (nativeError != nullptr)
        *nativeError = record.NativeError;
    CopyOut(record.Message, message, messageSize, messageLen);
    return SQL_SUCCESS;
}

} // namespace kv::sqlite_backend
