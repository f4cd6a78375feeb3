// One prepared SQLite statement: typed binding by index (1-based) or by name, stepping, and typed
// reading of the current row's columns (0-based); finalised by the destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/sqlite/sqlite_text_block.h"

namespace kv {

class SqliteDatabase;

// The storage class of a value in the current row.
enum class SqliteType : std::uint8_t { Integer, Float, Text, Blob, Null };

// A real as SQLite writes it out when it is read as text (fifteen significant digits, a whole
// number with ".0"), without a statement to read it from.
std::string SqliteRealText(double value);

// A value of the current row read whole: its storage class, and its number or its text (valid
// until the next Step or Reset). The number of the other class is meaningless.
struct SqliteColumnValue {
    SqliteType type = SqliteType::Null;
    std::int64_t integer = 0; // an Integer's
    double real = 0;          // a Float's
    std::string_view text;    // a Text's or a Blob's bytes
};

// A value of a row read into memory: its number, or where its text lies in the block of texts it
// was appended to. Its storage class is kept beside it, in an array of its own (SqliteRow), so
// that a large result takes half the memory.
union SqliteCell {
    std::int64_t integer;   // an Integer's value
    double real;            // a Float's value
    std::size_t textOffset; // a Text's or a Blob's bytes in the texts, their length in front of them
};

// A row read into memory: a cell and a storage class a column, its texts in a block of their own
// (valid while nothing is appended to it).
struct SqliteRow {
    const SqliteCell* cells = nullptr;
    const SqliteType* types = nullptr;
    const char* texts = nullptr;

    SqliteType Type(size_t column) const { return types[column]; }
    // A Text's or a Blob's bytes.
    std::string_view Text(size_t column) const {
        const char* bytes = texts + cells[column].textOffset;
        SqliteTextLength length;
        std::memcpy(&length, bytes - sizeof length, sizeof length);
        return {bytes, length};
    }
    // The cell's bits go to both numbers whatever its class, so that a row's delivery, which
    // reads only the number its column wants, tests the class once (a NULL's cell holds zero).
    SqliteColumnValue Value(size_t column) const {
        SqliteColumnValue value;
        value.type = types[column];
        std::memcpy(&value.integer, &cells[column], sizeof value.integer);
        std::memcpy(&value.real, &cells[column], sizeof value.real);
        if (value.type == SqliteType::Text || value.type == SqliteType::Blob)
            value.text = Text(column);
        return value;
    }
};

class SqliteStatement {
public:
    // Prepares exactly one statement; trailing SQL after it is refused. Raises SqliteError.
    SqliteStatement(SqliteDatabase& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int ParameterCount() const;
    // The 1-based index of a parameter written ":name", "@name" or "$name" (give it with its
    // prefix); raises SqliteError (SQLITE_RANGE) for a name the statement lacks.
    int ParameterIndex(std::string_view name) const;

    void BindNull(int index);
    void BindInt64(int index, std::int64_t value);
    void BindDouble(int index, double value);
    // UTF-8 text, copied.
    void BindText(int index, std::string_view utf8);
    // UTF-8 text, not copied: it must stay unchanged until the statement is stepped and reset, or
    // bound anew.
    void BindTextReference(int index, std::string_view utf8);
    // Bytes, copied; an empty span binds an empty blob, not NULL.
    void BindBlob(int index, std::span<const std::byte> bytes);

    void BindNull(std::string_view name) { BindNull(ParameterIndex(name)); }
    void BindInt64(std::string_view name, std::int64_t value) { BindInt64(ParameterIndex(name), value); }
    void BindDouble(std::string_view name, double value) { BindDouble(ParameterIndex(name), value); }
    void BindText(std::string_view name, std::string_view utf8) { BindText(ParameterIndex(name), utf8); }
    void BindBlob(std::string_view name, std::span<const std::byte> bytes) {
        BindBlob(ParameterIndex(name), bytes);
    }

    // True with a row to read, false when done. On failure the statement is reset (ready to run
    // again) and SqliteError raised.
    bool Step();
    // Ready to run again from the start; the bindings stay.
    void Reset();
    // Every parameter back to NULL.
    void ClearBindings();

    int ColumnCount() const;
    // How often SQLite has prepared the statement: once, and again each time the schema it was
    // prepared on changed before a step.
    int TimesPrepared() const;
    // True when running the statement changes nothing in the database.
    bool IsReadOnly() const;
    std::string ColumnName(int column) const;
    // The declared type of a result column that is a table's column ("INTEGER", "varchar(20)"),
    // empty for an expression.
    std::string ColumnDeclType(int column) const;
    SqliteType ColumnType(int column) const;
    bool ColumnIsNull(int column) const { return ColumnType(column) == SqliteType::Null; }
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    // Valid until the next Step, Reset or read of the same column as another type.
    std::string_view ColumnText(int column) const;
    std::span<const std::byte> ColumnBlob(int column) const;
    // The first count columns read into cells and their storage classes into types, their texts
    // and blobs appended to texts, each after its length: a result read whole in one call a row.
    void ReadCells(int count, SqliteCell* cells, SqliteType* types, SqliteTextBlock& texts) const;
    // One column of the current row, its storage class and value read in one call on the
    // statement, as ReadCells reads each; inline, as a row's delivery reads every column so.
    SqliteColumnValue ColumnValue(int column) const {
        sqlite3_value* value = sqlite3_column_value(stmt_, column);
        SqliteColumnValue read;
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_INTEGER) {
            read.type = SqliteType::Integer;
            read.integer = sqlite3_value_int64(value);
        } else if (type == SQLITE_FLOAT) {
            read.type = SqliteType::Float;
            read.real = sqlite3_value_double(value);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            read.type = type == SQLITE_TEXT ? SqliteType::Text : SqliteType::Blob;
            if (const unsigned char* text = sqlite3_value_text(value))
                read.text = {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value))};
        }
        return read;
    }

private:
    void Check(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace kv
