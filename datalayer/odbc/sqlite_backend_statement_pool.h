// The prepared statements a direct SQLite connection keeps idle for the next handle that runs the
// same text: a select by the next key, the next row's insert. A statement is lent out whole and
// given back reset and unbound, so two handles never share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/sqlite_statement.h"

namespace kv {

// A result column as SQLDescribeCol tells it.
struct TDescribedColumn {
    std::string name;
    int16_t sqlType = 0;
};

struct TPreparedStatement {
    TPreparedStatement(std::string text, SqliteStatement prepared)
        : sql(std::move(text)), statement(std::move(prepared)) {}
    std::string sql;
    SqliteStatement statement;
    // The result's columns, described once for the statement as SQLite last prepared it, and
    // the number the process gave that description (sqlite_backend::ResultDescriptionOption).
    std::vector<TDescribedColumn> columns;
    int describedForPrepare = 0;
    std::uint64_t description = 0;
};

class TSQLiteStatementPool {
public:
    // The idle statements kept: the texts a program runs over and over, and no more.
    static constexpr size_t Capacity = 32;

    // An idle statement prepared from sql, or null.
    std::unique_ptr<TPreparedStatement> Take(std::string_view sql);
    // Reset and unbound; the one idle longest goes when the pool is full.
    void GiveBack(std::unique_ptr<TPreparedStatement> statement);
    void Clear() { idle_.clear(); }
    size_t IdleCount() const { return idle_.size(); }

private:
    std::vector<std::unique_ptr<TPreparedStatement>> idle_; // given back last at the end
};

} // namespace kv
