// Compacting and repairing SQLite files.
#include "platform/dao/dao_engine.h"

#include <random>
#include <vector>

#include "platform/dao/dao_database.h"
#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Compacts, checks and rebuilds SQLite files without working on the original in place. Compacting
// and repairing both write a new file under an unused name beside the target, check it, and only
// then rename it over the target; any failure before that removes the new file and leaves the
// target as it was. The connections must be closed before the rename, so they live inside the try
// blocks and the rename comes after. Being beside the target keeps the new file on the same file
// system, where a rename needs no copying.
fs::path TempBeside(const fs::path& target) {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = target;
        p += ".tmp" + std::to_string(rd() % 1000000);
        std::error_code ec;
        if (!fs::exists(p, ec)) {
            return p;
        }
    }
    throw EDAOError("Ingen midlertidig fil kan laves ved " + target.string());
}

// Used on the way out of a failure, so errors are dropped and the first one is what the caller
// sees. The temporary file's own journal goes with it.
void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    fs::path j = p;
    j += "-journal";
    fs::remove(j, ec);
}

void CheckExists(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw EDAOError("Databasen findes ikke: " + file.string());
    }
}

void Replace(const fs::path& temp, const fs::path& target) {
    // A rename replaces a read-only file as readily as any other; every replace refuses one.
    if (IsReadOnlyFile(target)) {
        RemoveQuietly(temp);
        throw EDAOError("Databasen " + target.string() + " er skrivebeskyttet og kan ikke erstattes");
    }
    RemoveStaleJournal(target);
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        RemoveQuietly(temp);
        throw EDAOError("Databasen " + target.string() + " kan ikke erstattes: " + ec.message());
    }
}

// SQLite answers a sound file with the single row "ok" and otherwise with one row for each
// problem. The rows are joined by line breaks, so callers can compare the whole text with "ok".
std::string Report(SqliteDatabase& db) {
    SqliteStatement st(db, "PRAGMA integrity_check");
    std::string text;
    while (st.Step()) {
        if (!text.empty()) {
            text += '\n';
        }
        text.append(st.ColumnText(0));
    }
    return text;
}

// Values are copied by the type stored in each row, not by the column's declared type, so text
// held in a number column is still bound as text. The target table must already exist with the
// same columns in the same order.
void CopyRows(SqliteDatabase& from, SqliteDatabase& to, const std::string& table) {
    SqliteStatement read(from, "SELECT * FROM " + QuoteIdentifier(table));
    const int n = read.ColumnCount();
    std::string marks;
    for (int i = 0; i < n; ++i) {
        // Three columns give "?, ?, ?".
        marks += i ? ", ?" : "?";
    }
    SqliteStatement write(to, "INSERT INTO " + QuoteIdentifier(table) + " VALUES (" + marks + ")");
    while (read.Step()) {
        for (int c = 0; c < n; ++c) {
            switch (read.ColumnType(c)) {
            case SqliteType::Null:
                // Result columns count from 0 and parameters from 1.
                write.BindNull(c + 1);
                break;
            case SqliteType::Integer:
                write.BindInt64(c + 1, read.ColumnInt64(c));
                break;
            case SqliteType::Float:
                write.BindDouble(c + 1, read.ColumnDouble(c));
                break;
            case SqliteType::Text:
                write.BindText(c + 1, read.ColumnText(c));
                break;
            case SqliteType::Blob:
                write.BindBlob(c + 1, read.ColumnBlob(c));
                break;
            }
        }
        write.Step();
        // The insert must be reset before it can run again. Old bindings do not leak into the next
        // row, since each parameter is bound anew.
        write.Reset();
    }
}

} // namespace

// SQLite finds a journal by the file's name alone, so one left by the old file would be taken for
// the new file's and rolled back into it.
void RemoveStaleJournal(const fs::path& file) {
    fs::path j = file;
    j += "-journal";
    std::error_code ec;
    fs::remove(j, ec);
}

// Source and target may be the same file: the source connection is closed at the end of the inner
// block, well before the rename.
void TDAODBEngine::CompactDatabase(const fs::path& source, const fs::path& target) const {
    CheckExists(source);
    const fs::path temp = TempBeside(target);
    try {
        {
            // VACUUM INTO writes its file with the source connection's rights, so not read-only.
            SqliteDatabase db(source, SqliteOpenMode::ExistingOnly, BusyTimeoutMs);
            SqliteStatement st(db, "VACUUM INTO ?");
            st.BindText(1, temp.string());
            st.Step();
        }
        // The copy is opened afresh and checked as it stands on disk before it may replace
        // anything.
        SqliteDatabase check(temp, SqliteOpenMode::ReadOnly, BusyTimeoutMs);
        if (Report(check) != "ok") {
            throw EDAOError("Den komprimerede kopi af " + source.string() + " er ikke i orden");
        }
    } catch (const SqliteError& e) {
        RemoveQuietly(temp);
        throw EDAOError("Databasen " + source.string() + " kan ikke komprimeres: " + e.what());
    } catch (...) {
        RemoveQuietly(temp);
        throw;
    }
    Replace(temp, target);
}

// A file SQLite cannot read gives the error's text as the report; only a missing file raises.
std::string TDAODBEngine::IntegrityReport(const fs::path& file) const {
    CheckExists(file);
    try {
        SqliteDatabase db(file, SqliteOpenMode::ReadOnly, BusyTimeoutMs);
        return Report(db);
    } catch (const SqliteError& e) {
        return e.what();
    }
}

RepairOutcome TDAODBEngine::RepairDatabase(const fs::path& file) const {
    CheckExists(file);
    const fs::path temp = TempBeside(file);
    try {
        SqliteDatabase old(file, SqliteOpenMode::ReadOnly, BusyTimeoutMs);
        std::string report;
        try {
            // A check that itself fails counts as a finding, and the rebuild is tried all the
            // same.
            report = Report(old);
        } catch (const SqliteError& e) {
            report = e.what();
        }
        if (report == "ok") {
            return RepairOutcome::Sound;
        }
        struct Entry {
            std::string type, name, sql;
        };
        std::vector<Entry> schema;
        {
            // Entries without sql are the indexes SQLite makes for constraints, and they come back
            // with their tables. Tables sort first, the rest in the order they were created.
            SqliteStatement st(old, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                    "ORDER BY CASE type WHEN 'table' THEN 0 ELSE 1 END, rowid");
            while (st.Step()) {
                schema.push_back({std::string(st.ColumnText(0)), std::string(st.ColumnText(1)),
                                  std::string(st.ColumnText(2))});
            }
        }
        // The user version lives in the file header and not in a table, so copying rows would lose
        // it.
        int64_t userVersion = 0;
        {
            SqliteStatement st(old, "PRAGMA user_version");
            if (st.Step()) {
                userVersion = st.ColumnInt64(0);
            }
        }
        SqliteDatabase fresh(temp, SqliteOpenMode::Create, BusyTimeoutMs);
        // One transaction around the whole rebuild spares a commit for each inserted row.
        fresh.Exec("BEGIN");
        bool hasSequence = false;
        for (const Entry& e : schema) {
            if (e.type != "table") {
                continue;
            }
            if (e.name == "sqlite_sequence") {
                hasSequence = true;
                continue; // made by the first AUTOINCREMENT table
            }
            fresh.Exec(e.sql);
            CopyRows(old, fresh, e.name);
        }
        if (hasSequence) {
            // Keeps the AUTOINCREMENT counters, so a deleted highest key is never given again.
            fresh.Exec("DELETE FROM sqlite_sequence");
            CopyRows(old, fresh, "sqlite_sequence");
        }
        // Indexes, views and triggers come after the rows: a trigger made earlier would fire on
        // the copied inserts and change data a second time.
        for (const Entry& e : schema) {
            if (e.type != "table") {
                fresh.Exec(e.sql);
            }
        }
        fresh.Exec("PRAGMA user_version = " + std::to_string(userVersion));
        fresh.Exec("COMMIT");
        const std::string after = Report(fresh);
        if (after != "ok") {
            throw EDAOError("Den genopbyggede database er ikke i orden: " + after);
        }
    } catch (const SqliteError& e) {
        RemoveQuietly(temp);
        throw EDAOError("Databasen " + file.string() + " kan ikke repareres: " + e.what());
    } catch (...) {
        RemoveQuietly(temp);
        throw;
    }
    // Reached only when the rebuilt file has passed its check and both connections are closed. A
    // sound file returned earlier and is never replaced.
    Replace(temp, file);
    return RepairOutcome::Rebuilt;
}

} // namespace kv
