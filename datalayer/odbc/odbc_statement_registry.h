// The registry of the statements alive in one copy of the layer, each with its first trace lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TODBCStmtReg {
public:
    struct Entry {
        int32_t stmtId;
        std::vector<std::string> trace;
    };

    // A trace keeps the first lines of its statement's life.
    static constexpr size_t MaxTraceLines = 10;

    // The index of the first entry with the id, or -1.
    int32_t IndexOfInfo(int32_t stmtId) const;
    // Appends an entry with an empty trace (without looking for the id) and answers its index.
    int32_t AddInfo(int32_t stmtId);
    // Raises Exception "index out of bounds in TODBCStmtReg.DeleteInfo(<id>)" for an unknown id.
    void DeleteInfo(int32_t stmtId);
    // Appends text while the trace holds fewer than MaxTraceLines lines; raises Exception
    // "index out of bounds in TODBCStmtReg.LogInfo" for an unknown id.
    void LogInfo(int32_t stmtId, const std::string& text);
    // The number of live statements.
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace kv
