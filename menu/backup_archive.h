// The backup's archives on libzip: a folder zipped with relative paths, archives stored whole in
// the outer archive korvanew.zip, and an archive extracted into a folder, every entry checked
// first so that none can write outside it. Errors go to the caller as the backup's error codes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

std::string BackupFileName();

// The bytes of every regular file below folder (symbolic links are not followed); 0 for a
// missing folder. Raises EInOutError ("<path> is not a valid folder") for a path that is no folder.
uint64_t FolderSize(const std::filesystem::path& folder);
// FolderSize of the configured backup folder of the index; 0 when it is not configured.
uint64_t BackupFolderSize(int index);
// A file system of less than 3 MB: the size of a diskette.
bool IsSmallOrRemovableDrive(const std::filesystem::path& path);

// The error codes of the two directions' tables.
enum class TZipSide { Zip, Unzip };

struct TZipEvents {
    // Per cent of the current archive's work.
    std::function<void(int percent)> progress;
    // An error by code of the side's table; detail is the library's own description (used by
    // the codes without a text of their own).
    std::function<void(TZipSide side, int code, const std::string& detail)> error;
    // A file on disk newer than the archive's copy: true overwrites it, false keeps it.
    std::function<bool(const std::string& fileName)> overwriteNewer;
};

// Codes the menu's handler knows (the tables' numbers).
inline constexpr int UnzipErrorNotZip = 2;
inline constexpr int UnzipErrorMemory = 4;
inline constexpr int UnzipErrorNotOpened = 9;
inline constexpr int UnzipErrorFileNotCreated = 28;
inline constexpr int UnzipErrorCrc = 39;
inline constexpr int UnzipErrorCannotExtract = 46;
inline constexpr int ZipErrorMemory = 4;
inline constexpr int ZipErrorTemporaryFile = 10;
inline constexpr int ZipErrorReadSeek = 11;
inline constexpr int ZipErrorWrite = 14;
inline constexpr int ZipErrorNotCreated = 15;
// Not a code of the tables: the library's own description is shown.
inline constexpr int ZipErrorOther = -1;

// Every file and folder below folder, deflated at level 9 under its path relative to folder.
bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
               const std::string& comment, const TZipEvents& events);
// The files stored uncompressed under their own names.
bool ZipFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& archive,
              const std::string& comment, const TZipEvents& events);
// The most bytes ZipFiles writes for files with comment: their sizes and each entry's headers.
uint64_t StoredArchiveBound(const std::vector<std::filesystem::path>& files, const std::string& comment);
// Extracts archive into destination. Every entry is checked before anything is written: an
// absolute name, a drive letter, a ".." part (under either separator) or a link refuses the whole
// archive, and so does one whose declared sizes together exceed the free space of the
// destination's disk; an entry that holds more than it declares stops the extraction, and no
// folder is made before it is known to lie inside destination. With only, the other entries are left out.
// Each file is written under a temporary name and renamed over its target, and keeps the archive's time.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    const std::optional<std::vector<std::string>>& only, const TZipEvents& events);

// Whether the archive opens whole, holds exactly names and every entry reads back with its CRC.
bool ReadBackArchive(const std::filesystem::path& archive, const std::vector<std::string>& names,
                     const TZipEvents& events);

// A folder extracted whole into a temporary place, and the folder it is to replace files in.
struct TStagedFolder {
    std::filesystem::path staging;
    std::filesystem::path destination;
};
// Puts the files of every staged folder over their destinations, all or nothing: each target is
// checked and a newer one asked about first, each new file copied beside its target, and only
// then the targets swapped in by rename, the old files kept aside until every file is in place. A
// failure puts back what was there. Files of a destination that the staging lacks stay.
bool PlaceStagedFolders(const std::vector<TStagedFolder>& folders, const TZipEvents& events);

// A folder of the process's own (mode 0700) under GetTempFolder, removed with the object.
class TPrivateTempFolder {
public:
    TPrivateTempFolder();
    ~TPrivateTempFolder();
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;
    // Empty when it could not be made.
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace kv
