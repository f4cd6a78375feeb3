// The idle prepared statements of a direct SQLite connection.
#include "datalayer/odbc/sqlite_backend_statement_pool.h"

namespace kv {

std::unique_ptr<TPreparedStatement> TSQLiteStatementPool::Take(std::string_view sql) {
    for (size_t i = idle_.size(); i-- > 0;) {
        if (idle_[i]->sql == sql) {
            std::unique_ptr<TPreparedStatement> taken = std::move(idle_[i]);
            idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(i));
            return taken;
        }
    }
    return nullptr;
}

void TSQLiteStatementPool::GiveBack(std::unique_ptr<TPreparedStatement> statement) {
    // Unbound: a text bound by reference points into a buffer of the handle that ran it.
    statement->statement.Reset();
    statement->statement.ClearBindings();
    if (idle_.size() >= Capacity)
        idle_.erase(idle_.begin());
    idle_.push_back(std::move(statement));
}

} // namespace kv
