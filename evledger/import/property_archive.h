// The archives of the property export and import: a compacted database packed alone into a zip
// archive, read back whole (the property database, or the norm database with both levels), or
// one norm level taken over into the norm database while the other levels stay.
//
// The databases are closed files here; the pages close and reopen them around these calls.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv {

class TDAODatabase;

// Kind 0 the norm database, 1 the property database.
enum class TArchiveKind { Norm = 0, Property = 1 };

// "Ev_NORM.zip", or "Ev_" + member number + ".zip"; empty when the member number cannot be part
// of a file name (empty, or holding a separator or "..").
std::string PropertyArchiveName(TArchiveKind kind, const std::string& memberNumber);
// The entry an archive of the kind holds: "Ev_NORM.MDB" or "Ev.MDB".
std::string ArchiveEntryName(TArchiveKind kind);

// Repairs and compacts the database in place (a failure of either leaves it as it was and is
// not reported) and writes its archive into folder, replacing an archive of the same name. The
// archive holds one entry, the database under its own name without a path. Returns the
// archive; raises Exception with the reason when it could not be written (no old archive of
// that name is left half-written).
std::filesystem::path ExportDatabase(const std::filesystem::path& databaseFile, TArchiveKind kind,
                                     const std::string& memberNumber, const std::filesystem::path& folder);

// The archive of the kind in folder (found without regard to case); empty when there is none.
std::filesystem::path FindArchive(TArchiveKind kind, const std::string& memberNumber,
                                  const std::filesystem::path& folder);

// Replaces databaseFile by the archive's database: only the expected entry is read, into
// "Temp" + the file's name beside it (refused by its declared size when the disk cannot hold it,
// and stopped when it holds more than it declares), checked as a sound database of the kind, and
// renamed over the file. A property database of another member is taken only when
// acceptOtherMember, given that member's number, answers true. False when folder holds no
// archive. Raises Exception with the reason on any other failure; databaseFile is then as it was.
bool ImportArchive(const std::filesystem::path& databaseFile, TArchiveKind kind,
                   const std::string& memberNumber, const std::filesystem::path& folder,
                   const std::function<bool(const std::string& owner)>& acceptOtherMember = {});

// Takes the rows of one level (1 national, 2 adviser) of the archive Ev_NORM.zip in folder into
// the norm database, whose rows of the other levels stay: in one transaction on a copy
// ("Target.MDB" beside it) the level's rows are removed and the archive's copied, and the copy
// is renamed over the norm database when that succeeded. Returns the recorded failures (a table
// or column the local database lacks, a row that could not be stored). Raises Exception when
// the import could not be made; the norm database is then as it was.
std::vector<std::string> ImportNormLevel(const std::filesystem::path& normDbFile, int level,
                                         const std::filesystem::path& folder);

// The two steps of a level import, on open databases (the caller holds the transaction).
std::vector<std::string> RemoveLevelRows(TDAODatabase& database, int level);
std::vector<std::string> CopyArchiveLevelRows(TDAODatabase& source, TDAODatabase& target, int level);

} // namespace kv
