// One prepared SQLite statement.
#include "platform/sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include <cctype>
#include <utility>

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"

namespace kv {

namespace {

// Judges what sqlite3_prepare_v2 left unread. The scan is bounded by end, as a string_view need
// not be zero-terminated. After "SELECT 1;" a rest of " -- done\n" gives true, while " DROP TABLE
// t" stops at the D and gives false.
bool OnlySpaceOrComments(const char* tail, const char* end) {
    while (tail < end) {
        if (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';') {
            ++tail;
        } else if (end - tail >= 2 && tail[0] == '-' && tail[1] == '-') {
            // The newline is left for the next round, which takes it as a blank.
            while (tail < end && *tail != '\n')
                ++tail;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// In SQLite's own printf the ! flag forces a digit after the decimal point, so 5 gives "5.0" and
// 1e15 gives "1.0e+15". The buffer size comes first, unlike in snprintf.
std::string SqliteRealText(double value) {
    char text[64];
    sqlite3_snprintf(sizeof text, text, "%!.15g", value);
    return text;
}

// The connection handle is borrowed, so the connection must stay open while the statement is in
// use. No destructor runs for an object whose constructor throws, so a statement already prepared
// has to be finalised here before raising.
SqliteStatement::SqliteStatement(SqliteDatabase& db, std::string_view sql) : db_(db.Handle()) {
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK)
        ThrowSqliteError(db_, rc);
    // SQLite reports success with a null statement when the text holds only blanks or comments.
    if (!stmt_)
        throw SqliteError("no statement in the SQL text", SQLITE_MISUSE);
    if (!OnlySpaceOrComments(tail, sql.data() + sql.size())) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw SqliteError("more than one statement in the SQL text", SQLITE_MISUSE);
    }
}

// A moved-from statement holds null, which sqlite3_finalize ignores.
SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this test a self-move would finalise the statement and then keep the dead pointer.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

// For calls whose only success is SQLITE_OK, such as the binds; Step has two other successes,
// SQLITE_ROW and SQLITE_DONE, and sorts its results itself.
void SqliteStatement::Check(int rc) const {
    if (rc != SQLITE_OK)
        ThrowSqliteError(db_, rc);
}

int SqliteStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

int SqliteStatement::ParameterIndex(std::string_view name) const {
    // SQLite wants a zero-terminated name, hence the copy, and answers 0 for an unknown one, as
    // indexes start at 1.
    const int index = sqlite3_bind_parameter_index(stmt_, std::string(name).c_str());
    if (index == 0)
        throw SqliteError("no parameter named " + std::string(name), SQLITE_RANGE);
    return index;
}

// As with the other binds, Reset must come first once the statement has been stepped, even if Step
// returned false; otherwise SQLite answers SQLITE_MISUSE and Check raises it.
void SqliteStatement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index));
}

void SqliteStatement::BindInt64(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
}

// SQLite turns a NaN into NULL here.
void SqliteStatement::BindDouble(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
}

void SqliteStatement::BindText(int index, std::string_view utf8) {
    // A non-null pointer also for empty text, which would otherwise bind NULL.
    Check(sqlite3_bind_text64(stmt_, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void SqliteStatement::BindTextReference(int index, std::string_view utf8) {
    Check(sqlite3_bind_text64(stmt_, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void SqliteStatement::BindBlob(int index, std::span<const std::byte> bytes) {
    // An empty span may carry a null pointer, which sqlite3_bind_blob64 would bind as NULL; a
    // zeroblob of length 0 is still a blob.
    if (bytes.empty())
        Check(sqlite3_bind_zeroblob(stmt_, index, 0));
    else
        Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is copied out before the reset, since the message belongs to the connection and
    // later calls on it may overwrite it.
    const std::string message = sqlite3_errmsg(db_);
    const int code = sqlite3_extended_errcode(db_);
    const int systemErrno = sqlite3_system_errno(db_);
    sqlite3_reset(stmt_);
    throw SqliteError(message, code, systemErrno);
}

void SqliteStatement::Reset() {
    // The result of reset repeats the last step's failure, already reported by Step.
    sqlite3_reset(stmt_);
}

void SqliteStatement::ClearBindings() {
    sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::IsReadOnly() const {
    return sqlite3_stmt_readonly(stmt_) != 0;
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

int SqliteStatement::TimesPrepared() const {
    // The counter holds re-preparations only, so 1 is added for the constructor's own; the final 0
    // keeps SQLite from clearing the counter.
    return 1 + sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
}

std::string SqliteStatement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

std::string SqliteStatement::ColumnDeclType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type ? type : "";
}

SqliteType SqliteStatement::ColumnType(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return SqliteType::Integer;
    case SQLITE_FLOAT:
        return SqliteType::Float;
    case SQLITE_TEXT:
        return SqliteType::Text;
    case SQLITE_BLOB:
        return SqliteType::Blob;
    default:
        return SqliteType::Null;
    }
}

void SqliteStatement::ReadCells(int count, SqliteCell* cells, SqliteType* types,
                                SqliteTextBlock& texts) const {
    // One call on the statement a column, then only on its value: every connection is opened
    // without a mutex (SQLITE_OPEN_NOMUTEX), so the value needs none, and the statement's calls
    // each take their share of the time. Whole numbers first, as most columns hold them.
    for (int i = 0; i < count; ++i) {
        sqlite3_value* value = sqlite3_column_value(stmt_, i);
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_INTEGER) {
            types[i] = SqliteType::Integer;
            cells[i].integer = sqlite3_value_int64(value);
        } else if (type == SQLITE_FLOAT) {
            types[i] = SqliteType::Float;
            cells[i].real = sqlite3_value_double(value);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            types[i] = type == SQLITE_TEXT ? SqliteType::Text : SqliteType::Blob;
            // Read as text: a blob read so keeps its bytes.
            const unsigned char* text = sqlite3_value_text(value);
            // The length is asked after the text, because fetching the text may convert the value
            // and change its byte count.
            const SqliteTextLength length =
                text == nullptr ? 0 : static_cast<SqliteTextLength>(sqlite3_value_bytes(value));
            cells[i].textOffset = texts.Append(reinterpret_cast<const char*>(text), length);
        } else {
            types[i] = SqliteType::Null;
            cells[i].integer = 0;
        }
    }
}

std::int64_t SqliteStatement::ColumnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// Text first, then size, for the same reason as in ReadCells. A NULL gives an empty view, just as
// empty text does.
std::string_view SqliteStatement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// SQLite returns a null pointer for an empty blob as well as for NULL, so both give an empty span;
// ColumnType tells them apart.
std::span<const std::byte> SqliteStatement::ColumnBlob(int column) const {
    const void* blob = sqlite3_column_blob(stmt_, column);
    if (!blob)
        return {};
    return {static_cast<const std::byte*>(blob),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

} // namespace kv
