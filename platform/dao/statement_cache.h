// The idle prepared statements of one connection, by their SQL text: a query opened again, a
// record posted again or a catalogue read again takes its statement from here instead of
// preparing it anew. A statement is lent out whole and given back reset and unbound, so two
// users of one text never share a statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "platform/sqlite/sqlite_statement.h"

namespace kv {

class SqliteDatabase;
class TStatementCache;

// A statement lent by the cache; going out of scope gives it back.
class TBorrowedStatement {
public:
    TBorrowedStatement(TStatementCache& cache, std::string sql, std::unique_ptr<SqliteStatement> statement,
                       std::uint64_t generation)
        : cache_(&cache), sql_(std::move(sql)), statement_(std::move(statement)), generation_(generation) {}
    ~TBorrowedStatement();
    TBorrowedStatement(TBorrowedStatement&& other) noexcept;
    TBorrowedStatement& operator=(TBorrowedStatement&&) = delete;
    TBorrowedStatement(const TBorrowedStatement&) = delete;
    TBorrowedStatement& operator=(const TBorrowedStatement&) = delete;

    SqliteStatement& operator*() const { return *statement_; }
    SqliteStatement* operator->() const { return statement_.get(); }
    // Keeps the statement for the caller alone; it no longer goes back.
    std::unique_ptr<SqliteStatement> Release() { return std::move(statement_); }

private:
    TStatementCache* cache_;
    std::string sql_;
    std::unique_ptr<SqliteStatement> statement_;
    std::uint64_t generation_;
};

class TStatementCache {
public:
    explicit TStatementCache(std::size_t capacity = 128) : capacity_(capacity) {}

    // An idle statement of sql, or one prepared on db now; raises SqliteError as a prepare does.
    TBorrowedStatement Take(SqliteDatabase& db, const std::string& sql);
    // Finalises every idle statement (before the connection closes); statements still lent out
    // are finalised when they come back.
    void Clear();
    std::size_t IdleCount() const { return idle_.size(); }

private:
    friend class TBorrowedStatement;
    void GiveBack(std::string sql, std::unique_ptr<SqliteStatement> statement, std::uint64_t generation);

    std::size_t capacity_;
    std::uint64_t generation_ = 0;
    // Most recently given back first; the last one goes when the cache is full.
    std::list<std::pair<std::string, std::unique_ptr<SqliteStatement>>> idle_;
};

} // namespace kv
