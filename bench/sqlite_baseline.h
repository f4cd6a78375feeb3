// The raw sqlite3 C API doing the layer's work, as the benchmarks' baseline: a connection opened
// as the layer opens its own (SQLITE_OPEN_NOMUTEX, journal mode DELETE), one prepared statement a
// pass, inserts in one transaction, and typed reads straight into the layer's record structs.
//
// It stores the rows the layer stores (dates as "yyyy-mm-dd", time stamps in whole seconds as
// "yyyy-mm-dd hh:mm:ss.000", texts trimmed and in UTF-8, negative zero as zero) and fills the
// records the layer fills (zero bytes behind every text, the text columns' trailing blanks cut and
// a single character kept as stored, Windows-1252, a NULL as the column's missing-value marker);
// bench/sqlite_baseline_test.cpp holds it to that. A NULL is asked for only behind a zero or a
// missing text, where a typed read cannot tell it apart.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/missing_column_value.h"
#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "platform/ascii_text.h"
#include "platform/code_page.h"

namespace kv::bench {

class RawSqlite {
public:
    explicit RawSqlite(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2: " + file.string());
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode=DELETE");
    }
    ~RawSqlite() { sqlite3_close(db_); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    void Exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return stmt;
    }
    sqlite3* Db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

namespace raw_detail {

inline char* Digits(char* out, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + digits;
}

// "yyyy-mm-dd", and with a time " hh:mm:ss.000"; answers the length.
inline int DateText(char* out, int year, unsigned month, unsigned day) {
    char* p = Digits(out, static_cast<unsigned>(year), 4);
    *p++ = '-';
    p = Digits(p, month, 2);
    *p++ = '-';
    p = Digits(p, day, 2);
    return static_cast<int>(p - out);
}
inline int TimestampText(char* out, const TTimeStampRec& t) {
    char* p = out + DateText(out, t.year, t.month, t.day);
    *p++ = ' ';
    p = Digits(p, t.hour, 2);
    *p++ = ':';
    p = Digits(p, t.minute, 2);
    *p++ = ':';
    p = Digits(p, t.second, 2);
    std::memcpy(p, ".000", 4);
    return static_cast<int>(p + 4 - out);
}

inline unsigned Number(const unsigned char* text, int digits) {
    unsigned value = 0;
    for (int i = 0; i < digits; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return value;
}
inline TDateRec ParseDate(const unsigned char* t) {
    return TDateRec{int16_t(Number(t, 4)), uint16_t(Number(t + 5, 2)), uint16_t(Number(t + 8, 2))};
}
inline TTimeStampRec ParseTimestamp(const unsigned char* t, int length) {
    TTimeStampRec s{
        int16_t(Number(t, 4)), uint16_t(Number(t + 5, 2)), uint16_t(Number(t + 8, 2)), 0, 0, 0, 0};
    if (length < 19)
        return s;
    s.hour = uint16_t(Number(t + 11, 2));
    s.minute = uint16_t(Number(t + 14, 2));
    s.second = uint16_t(Number(t + 17, 2));
    uint32_t scale = 100000000;
    for (int i = 20; i < length; ++i, scale /= 10)
        s.fraction += static_cast<uint32_t>(t[i] - '0') * scale;
    return s;
}

template <class T> void Put(char* field, const T& value) {
    std::memcpy(field, &value, sizeof value);
}
template <class T> T Get(const char* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

} // namespace raw_detail

// A table's rows written by one prepared insert in one transaction; binds each record's columns.
class RawInsert {
public:
    RawInsert(RawSqlite& raw, const TTableLayout& layout)
        : raw_(raw), layout_(layout), texts_(layout.Columns.size()), stamps_(layout.Columns.size()) {
        std::string sql = std::string("insert into ") + layout.Name + " values (";
        for (size_t i = 0; i < layout.Columns.size(); ++i)
            sql += i == 0 ? "?" : ",?";
        raw_.Exec("begin");
        stmt_ = raw_.Prepare(sql + ")");
    }
    ~RawInsert() { sqlite3_finalize(stmt_); }
    RawInsert(const RawInsert&) = delete;
    RawInsert& operator=(const RawInsert&) = delete;

    void Row(const void* record) {
        using namespace raw_detail;
        const char* rec = static_cast<const char*>(record);
        for (size_t i = 0; i < layout_.Columns.size(); ++i) {
            const TColumnDesc& c = layout_.Columns[i];
            const char* field = rec + c.Offset;
            const int p = static_cast<int>(i) + 1;
            switch (c.Type) {
            case TColumnType::Integer:
                sqlite3_bind_int(stmt_, p, Get<int32_t>(field));
                break;
            case TColumnType::Double: {
                const double value = Get<double>(field);
                sqlite3_bind_double(stmt_, p, value == 0 ? 0.0 : value);
                break;
            }
            case TColumnType::Date: {
                const TDateRec d = Get<TDateRec>(field);
                sqlite3_bind_text(stmt_, p, stamps_[i].data(),
                                  DateText(stamps_[i].data(), d.year, d.month, d.day), SQLITE_STATIC);
                break;
            }
            case TColumnType::Timestamp:
                sqlite3_bind_text(stmt_, p, stamps_[i].data(),
                                  TimestampText(stamps_[i].data(), Get<TTimeStampRec>(field)), SQLITE_STATIC);
                break;
            case TColumnType::Char:
            case TColumnType::Memo: {
                size_t length = strnlen(field, c.Size);
                if (c.Trim == TTrimKind::Trimmed)
                    while (length > 0 && field[length - 1] == ' ')
                        --length;
                if (IsAscii(std::string_view(field, length))) {
                    sqlite3_bind_text(stmt_, p, field, static_cast<int>(length), SQLITE_STATIC);
                } else {
                    texts_[i] = Cp1252ToUtf8(std::string_view(field, length));
                    sqlite3_bind_text(stmt_, p, texts_[i].data(), static_cast<int>(texts_[i].size()),
                                      SQLITE_STATIC);
                }
                break;
            }
            }
        }
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(raw_.Db()));
        sqlite3_reset(stmt_);
    }
    void Commit() { raw_.Exec("commit"); }

private:
    RawSqlite& raw_;
    const TTableLayout& layout_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<std::string> texts_;
    std::vector<std::array<char, 24>> stamps_; // per column, bound by reference until the step
};

// The current row of a "select *" of the layout into its record, which holds zero bytes.
inline void ReadRecord(sqlite3_stmt* stmt, const TTableLayout& layout, void* record) {
    using namespace raw_detail;
    char* rec = static_cast<char*>(record);
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        const TColumnDesc& c = layout.Columns[i];
        char* field = rec + c.Offset;
        const int col = static_cast<int>(i);
        switch (c.Type) {
        case TColumnType::Integer: {
            const int32_t value = sqlite3_column_int(stmt, col);
            Put(field, value == 0 && sqlite3_column_type(stmt, col) == SQLITE_NULL ? MissingInt : value);
            break;
        }
        case TColumnType::Double: {
            const double value = sqlite3_column_double(stmt, col);
            Put(field, value == 0 && sqlite3_column_type(stmt, col) == SQLITE_NULL ? MissingFloat : value);
            break;
        }
        case TColumnType::Date:
        case TColumnType::Timestamp: {
            const unsigned char* text = sqlite3_column_text(stmt, col);
            if (text == nullptr)
                WriteMissingValue(field, c);
            else if (c.Type == TColumnType::Date)
                Put(field, ParseDate(text));
            else
                Put(field, ParseTimestamp(text, sqlite3_column_bytes(stmt, col)));
            break;
        }
        case TColumnType::Char:
        case TColumnType::Memo: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            if (text == nullptr)
                break;
            std::string_view value(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
            std::string converted;
            if (!IsAscii(value)) {
                converted = Utf8ToCp1252(value);
                value = converted;
            }
            if (c.Trim == TTrimKind::Trimmed)
                while (!value.empty() && value.back() == ' ')
                    value.remove_suffix(1);
            std::memcpy(field, value.data(), std::min<size_t>(value.size(), c.Size - 1));
            break;
        }
        }
    }
}

// "select * from" the layout's table and where, prepared once, read row by row.
class RawSelect {
public:
    RawSelect(RawSqlite& raw, const TTableLayout& layout, const std::string& where = {})
        : raw_(raw), layout_(layout),
          stmt_(raw.Prepare(std::string("select * from ") + layout.Name + where)) {}
    ~RawSelect() { sqlite3_finalize(stmt_); }
    RawSelect(const RawSelect&) = delete;
    RawSelect& operator=(const RawSelect&) = delete;

    // The next row into rec, which holds zero bytes; false at the end.
    bool Next(void* rec) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            ReadRecord(stmt_, layout_, rec);
            return true;
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(raw_.Db()));
        return false;
    }

private:
    RawSqlite& raw_;
    const TTableLayout& layout_;
    sqlite3_stmt* stmt_;
};

// Every row of the layout's table into rows, in place of what they held; their memory is kept.
template <class Record>
void RawLoadInto(RawSqlite& raw, const TTableLayout& layout, std::vector<Record>& rows) {
    rows.clear();
    RawSelect select(raw, layout);
    while (select.Next(&rows.emplace_back())) {
    }
    rows.pop_back();
}

// Every row of the layout's table into records, as many as expected reserved.
template <class Record>
std::vector<Record> RawLoad(RawSqlite& raw, const TTableLayout& layout, size_t expected) {
    std::vector<Record> rows;
    rows.reserve(expected);
    RawLoadInto(raw, layout, rows);
    return rows;
}

} // namespace kv::bench
