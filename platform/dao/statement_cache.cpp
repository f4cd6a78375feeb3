#include "platform/dao/statement_cache.h"

#include <algorithm>

namespace kv {

TBorrowedStatement::~TBorrowedStatement() {
    if (statement_) {
        cache_->GiveBack(std::move(sql_), std::move(statement_), generation_);
    }
}

TBorrowedStatement::TBorrowedStatement(TBorrowedStatement&& other) noexcept
    : cache_(other.cache_), sql_(std::move(other.sql_)), statement_(std::move(other.statement_)),
      generation_(other.generation_) {}

TBorrowedStatement TStatementCache::Take(SqliteDatabase& db, const std::string& sql) {
    const auto idle = std::find_if(idle_.begin(), idle_.end(), [&](const auto& s) { return s.first == sql; });
    if (idle != idle_.end()) {
        std::unique_ptr<SqliteStatement> statement = std::move(idle->second);
        idle_.erase(idle);
        return TBorrowedStatement(*this, sql, std::move(statement), generation_);
    }
    return TBorrowedStatement(*this, sql, std::make_unique<SqliteStatement>(db, sql), generation_);
}

void TStatementCache::GiveBack(std::string sql, std::unique_ptr<SqliteStatement> statement,
                               std::uint64_t generation) {
    if (generation != generation_ || capacity_ == 0) {
        return; // lent before the connection closed: finalised here
    }
    // Reset so that it holds no lock and no transaction open; unbound so that no text it was
    // lent with is read after its owner is gone.
    statement->Reset();
    statement->ClearBindings();
    idle_.emplace_front(std::move(sql), std::move(statement));
    if (idle_.size() > capacity_) {
        idle_.pop_back();
    }
}

void TStatementCache::Clear() {
    idle_.clear();
    ++generation_;
}

} // namespace kv
