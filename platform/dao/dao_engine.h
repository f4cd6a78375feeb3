// The database engine's file operations on closed SQLite files: compacting into a fresh file and
// repairing a damaged one. A file is replaced only by a complete file, through a rename, and
// never when it is read-only (the owner's write bit, as platform/file_bytes.h reads it).
#pragma once

#include <filesystem>
#include <string>

namespace kv {

enum class RepairOutcome { Sound, Rebuilt };

class TDAODBEngine {
public:
    int BusyTimeoutMs = 5000;

    // Writes a compacted copy of source (VACUUM INTO a temporary file beside target) and renames
    // it to target; source and target may be the same file. Raises EDAOError; target is then
    // as it was.
    void CompactDatabase(const std::filesystem::path& source, const std::filesystem::path& target) const;

    // Checks the file (PRAGMA integrity_check). A sound file is left alone. A damaged one is
    // rebuilt from what its tables hold (schema, rows, AUTOINCREMENT counters, then indexes,
    // triggers and views) into a temporary file that must pass the check before it replaces the
    // file. Raises EDAOError when the file cannot be read or rebuilt; it is then left as it was.
    RepairOutcome RepairDatabase(const std::filesystem::path& file) const;

    // "ok", or the problems the check reports, one a line.
    std::string IntegrityReport(const std::filesystem::path& file) const;
};

// Removes a rollback journal left beside a closed database file, so that it cannot be played
// back onto the file that replaces it.
void RemoveStaleJournal(const std::filesystem::path& file);

} // namespace kv
