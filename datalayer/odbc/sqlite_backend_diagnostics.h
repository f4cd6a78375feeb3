// The diagnostic records of the direct SQLite backend: the SQLSTATE and native error the SQLite3
// ODBC driver gives for the same failure (S1000 and SQLite's primary result code), a Danish text
// for the user and SQLite's own message behind it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

namespace kv {

class SqliteError;

struct TSQLiteDiagnostic {
    std::string SqlState;
    int32_t NativeError = 0;
    std::string Message;
};

// The records of one handle, read one at a time by SQLError; every other call starts afresh.
class TSQLiteDiagnostics {
public:
    void Clear() {
        if (!records_.empty())
            records_.clear();
    }
    void Add(TSQLiteDiagnostic record) { records_.push_back(std::move(record)); }
    bool Empty() const { return records_.empty(); }
    TSQLiteDiagnostic TakeFirst() {
        TSQLiteDiagnostic first = std::move(records_.front());
        records_.pop_front();
        return first;
    }

private:
    std::deque<TSQLiteDiagnostic> records_;
};

// A failure of a statement or a transaction. busyTimeoutMs is named in the text of a busy file.
TSQLiteDiagnostic SQLiteFailure(const SqliteError& error, int busyTimeoutMs);
// A failure to open file (mustExist: the connect string's NoCreat=1).
TSQLiteDiagnostic SQLiteOpenFailure(const SqliteError& error, const std::filesystem::path& file,
                                    bool mustExist, int busyTimeoutMs);
// A failure of the backend's own (not SQLite's): state and Danish text.
TSQLiteDiagnostic SQLiteBackendFailure(const char* sqlState, const std::string& message);

} // namespace kv
