// The statement registry: a plain list searched from the start, since few statements live at once.
#include "datalayer/odbc/odbc_statement_registry.h"

#include "platform/platform_errors.h"

namespace kv {

// Holds entries in the order they were added and finds one by a search that stops at the first
// match. Erasing moves later entries down, so an index is good only until the next DeleteInfo:
// with ids 0, 1 and 2, deleting 1 moves id 2 from index 2 to 1.
int32_t TODBCStmtReg::IndexOfInfo(int32_t stmtId) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].stmtId == stmtId)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TODBCStmtReg::AddInfo(int32_t stmtId) {
    entries_.push_back(Entry{stmtId, {}});
    return Count() - 1;
}

void TODBCStmtReg::DeleteInfo(int32_t stmtId) {
    const int32_t index = IndexOfInfo(stmtId);
    if (index < 0)
        throw Exception("index out of bounds in TODBCStmtReg.DeleteInfo(" + std::to_string(stmtId) + ")");
    entries_.erase(entries_.begin() + index);
}

void TODBCStmtReg::LogInfo(int32_t stmtId, const std::string& text) {
    const int32_t index = IndexOfInfo(stmtId);
    if (index < 0)
        throw Exception("index out of bounds in TODBCStmtReg.LogInfo");
    auto& trace = entries_[index].trace;
    // Lines beyond the limit are dropped without an error.
    if (trace.size() < MaxTraceLines)
        trace.push_back(text);
}

} // namespace kv
