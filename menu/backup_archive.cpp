// The backup's archives on libzip.
#include "menu/backup_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/suite_config.h"
#include "framework/core/temp_folder.h"
#include "platform/free_space.h"
#include "platform/platform_errors.h"
#include "platform/unpack_bound.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Backups are packed with libzip, read back for checking, unpacked and moved over the live files.
// ZipFolder and ZipFiles share CreateArchive, AddFile and Finish; the archive is written when
// Finish closes it, so the source files must stay in place until then. ExtractArchive checks the
// whole archive first and then passes its file entries to WriteEntry one by one.
// PlaceStagedFolders plans, copies and swaps in separate passes, and UndoPlacement rolls back a
// failed copy or swap. Packing, unpacking and placing report a failure through events.error and
// return false; the callbacks in TZipEvents may be left empty.
constexpr uint64_t SmallDriveBytes = 3 * 1024 * 1024;

struct ZipCloser {
    // zip_discard drops pending changes without writing them, so an early return while packing
    // leaves no half-made archive. For an archive opened read-only it just closes it.
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string Describe(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string Describe(zip_error_t* error) {
    return zip_error_strerror(error);
}

void Report(const TZipEvents& events, TZipSide side, int code, const std::string& detail) {
    if (events.error)
        events.error(side, code, detail);
}

void Progress(const TZipEvents& events, int percent) {
    if (events.progress)
        events.progress(percent);
}

// Write, close and rename faults share one code because libzip meets them all while zip_close puts
// the finished file in place. Read and seek faults concern the source files and have their own.
int ZipCodeOf(int libzipError) {
    switch (libzipError) {
    case ZIP_ER_MEMORY:
        return ZipErrorMemory;
    case ZIP_ER_TMPOPEN:
        return ZipErrorTemporaryFile;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return ZipErrorReadSeek;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
        return ZipErrorWrite;
    default:
        return ZipErrorOther;
    }
}

// Read and seek faults mean something else here than in ZipCodeOf: the archive itself could not be
// read, so they count as not opened. Contents that are cut short or cannot be decompressed count
// as not being a zip. Both the error from zip_open and later errors on single entries pass through
// here.
int UnzipCodeOf(int libzipError) {
    switch (libzipError) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPRESSED_DATA:
        return UnzipErrorNotZip;
    case ZIP_ER_MEMORY:
        return UnzipErrorMemory;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return UnzipErrorNotOpened;
    case ZIP_ER_CRC:
        return UnzipErrorCrc;
    default:
        return ZipErrorOther;
    }
}

// libzip gives the progress as a fraction from 0 to 1, so 0.5 becomes 50 percent. state is the
// pointer Finish registered, and it has to stay valid until zip_close returns.
void ZipProgress(zip_t*, double done, void* state) {
    const auto* events = static_cast<const TZipEvents*>(state);
    Progress(*events, static_cast<int>(done * 100));
}

ZipPtr CreateArchive(const fs::path& archive, const TZipEvents& events) {
    // libzip opens the file only when it writes it; a folder that is not there is known now.
    std::error_code ec;
    if (!fs::is_directory(archive.parent_path(), ec)) {
        Report(events, TZipSide::Zip, ZipErrorNotCreated, Describe(ZIP_ER_NOENT));
        return nullptr;
    }
    int error = 0;
    // ZIP_TRUNCATE treats an existing archive as empty, so entries from an earlier backup do not
    // mix with the new ones.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (za == nullptr)
        Report(events, TZipSide::Zip, ZipErrorNotCreated, Describe(error));
    return ZipPtr(za);
}

// Adds the file under name; -1 after the error was reported.
zip_int64_t AddFile(zip_t* za, const fs::path& file, const std::string& name, const TZipEvents& events) {
    // Start 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(za, file.c_str(), 0, -1);
    if (source == nullptr) {
        Report(events, TZipSide::Zip, ZipCodeOf(zip_error_code_zip(zip_get_error(za))),
               file.string() + ": " + Describe(zip_get_error(za)));
        return -1;
    }
    const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        // A successful zip_file_add hands the source over to the archive. After a failure it still
        // belongs to this function and must be freed here.
        zip_source_free(source);
        Report(events, TZipSide::Zip, ZipCodeOf(zip_error_code_zip(zip_get_error(za))),
               Describe(zip_get_error(za)));
    }
    return index;
}

// Takes over the archive and closes it, the step in which the files are read, compressed and
// written. The comment's length is passed as 16 bits, so it must stay within 65535 bytes.
bool Finish(ZipPtr za, const std::string& comment, const TZipEvents& events) {
    if (zip_set_archive_comment(za.get(), comment.c_str(), static_cast<zip_uint16_t>(comment.size())) != 0) {
        Report(events, TZipSide::Zip, ZipErrorOther, Describe(zip_get_error(za.get())));
        return false;
    }
    zip_register_progress_callback_with_state(za.get(), 0.01, ZipProgress, nullptr,
                                              const_cast<TZipEvents*>(&events));
    if (zip_close(za.get()) != 0) {
        Report(events, TZipSide::Zip, ZipCodeOf(zip_error_code_zip(zip_get_error(za.get()))),
               Describe(zip_get_error(za.get())));
        return false; // the archive is discarded with za
    }
    // zip_close has already freed the archive, and a zip_discard on it from ZipCloser would free
    // it twice.
    za.release();
    return true;
}

// The entry's name with "/" for either separator; empty when it could lead outside its folder.
std::string SafeEntryName(const std::string& raw) {
    std::string name = raw;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // A leading slash would make the path absolute, and a colon covers names with a drive letter,
    // such as "C:/x".
    if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos)
        return {};
    std::size_t start = 0;
    // The name is compared part by part, so "a..b" passes while "a\..\b", by now "a/../b", is
    // refused. The <= lets a trailing slash through as one last empty part: "docs/" is split into
    // "docs" and "" and comes back unchanged, which ExtractArchive needs to recognize a folder.
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return {};
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return name;
}

bool IsLink(zip_t* za, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0)
        return false;
    // Archives made on Unix keep the file mode in the upper 16 bits of the external attributes.
    // For other systems those bits have no such meaning, so the system is tested first.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// The disk file's time on the archive's grid: local time, even seconds.
std::time_t DosGrid(std::time_t t) {
    // Zip's basic time field counts in steps of two seconds. A file saved at 12:00:07 is stored as
    // 12:00:06, and without this rounding the unchanged disk file would look newer than its own
    // backup.
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_sec -= local.tm_sec % 2;
    return std::mktime(&local);
}

bool Inside(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists, so the comparison is
    // made on real locations, also for folders still to be created.
    const std::string a = fs::weakly_canonical(folder, ec).string();
    const std::string b = ec ? std::string() : fs::weakly_canonical(path, ec).string();
    // The folder counts as inside itself. The slash after the prefix keeps "/base/ab" from passing
    // as a path below "/base/a". A path that cannot be resolved counts as outside.
    return !ec && !a.empty() &&
           (b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/'));
}

// Whether what is to be written below each folder fits on its file system, all of it together;
// false after the error was reported.
bool RoomFor(const std::vector<std::pair<fs::path, uint64_t>>& writes, const TZipEvents& events) {
    const std::optional<TSpaceShortfall> shortfall = FirstShortOfSpace(writes);
    if (!shortfall)
        return true;
    Report(events, TZipSide::Unzip, ZipErrorOther, "Sikkerhedskopien kan ikke pakkes ud. " + ShortOfSpaceText(*shortfall));
    return false;
}

// What ExtractArchive keeps of an entry once it has passed the checks. name has forward slashes,
// and size is the declared unpacked size, which WriteEntry uses as the upper limit.
struct Entry {
    zip_uint64_t index = 0;
    std::string name;
    bool directory = false;
    uint64_t size = 0;
    std::time_t mtime = 0;
};

// Writes one entry to target through a temporary file; false after the error was reported.
bool WriteEntry(zip_t* za, const Entry& entry, const fs::path& target, uint64_t& done, uint64_t total,
                const TZipEvents& events) {
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za, entry.index, 0));
    if (!in) {
        Report(events, TZipSide::Unzip, UnzipCodeOf(zip_error_code_zip(zip_get_error(za))),
               Describe(zip_get_error(za)));
        return false;
    }
    // The temporary file lies in the target's own folder, so the final rename stays on one file
    // system and replaces the target in a single step. Until then the old target is untouched. For
    // "data.db" and process 42 the name is ".data.db.kvny42".
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + ".kvny" + std::to_string(::getpid()));
    // O_TRUNC reuses a leftover of the same name, while O_NOFOLLOW makes the open fail if a link
    // lies there.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
        return false;
    }
    bool ok = true;
    uint64_t written = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            zip_error_t* error = zip_file_get_error(in.get());
            Report(events, TZipSide::Unzip, UnzipCodeOf(zip_error_code_zip(error)),
                   entry.name + ": " + Describe(error));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // An entry that holds more than it declares is a bomb, not a backup.
        written += static_cast<uint64_t>(n);
        if (written > entry.size) {
            Report(events, TZipSide::Unzip, ZipErrorOther, entry.name + " fylder mere end arkivet angiver");
            ok = false;
            break;
        }
        // write may take fewer bytes than asked for, so the loop goes on from put until the whole
        // block is out.
        for (zip_int64_t put = 0; ok && put < n;) {
            const ssize_t w = ::write(fd, buffer + put, static_cast<std::size_t>(n - put));
            if (w < 0) {
                Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
                ok = false;
            } else {
                put += w;
            }
        }
        if (!ok)
            break;
        // done runs on across all entries of the archive: 250 of 1000 bytes gives 25 percent,
        // whichever entry they came from.
        done += static_cast<uint64_t>(n);
        Progress(events, total == 0 ? 100 : static_cast<int>(done * 100 / total));
    }
    // Some file systems report a failed write first at close, so a close error also keeps the file
    // from replacing the target.
    if (::close(fd) != 0 && ok) {
        Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
        ok = false;
    }
    if (ok) {
        // The entry's time is set before the rename, so the target appears with it at once. Later
        // restores compare that time to decide whether to ask about overwriting.
        const struct timespec times[2] = {{entry.mtime, 0}, {entry.mtime, 0}};
        ::utimensat(AT_FDCWD, temporary.c_str(), times, AT_SYMLINK_NOFOLLOW);
        std::error_code ec;
        fs::rename(temporary, target, ec);
        if (ec) {
            Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
            ok = false;
        }
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(temporary, ec);
    }
    return ok;
}

} // namespace

std::string BackupFileName() {
    return "korvanew.zip";
}

// A missing folder counts as 0, while a path to something other than a folder throws. Links are
// left out, as they are in ZipFolder. If the walk breaks off, the sum so far is returned.
uint64_t FolderSize(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status))
        return 0;
    if (!fs::is_directory(status))
        throw EInOutError(folder.string() + " is not a valid folder");
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            total += it->file_size(ec);
    return total;
}

uint64_t BackupFolderSize(int index) {
    const std::string folder = SuiteConfig().GetBackupFolder(index);
    return folder.empty() ? 0 : FolderSize(ResolvePath(folder));
}

bool IsSmallOrRemovableDrive(const fs::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return false;
    // The total size of the file system is compared, not its free space: 2880 blocks of 512 bytes
    // make 1474560, below the limit of 3145728. A path that cannot be queried counts as false.
    return static_cast<uint64_t>(info.f_blocks) * info.f_frsize < SmallDriveBytes;
}

bool ZipFolder(const fs::path& folder, const fs::path& archive, const std::string& comment,
               const TZipEvents& events) {
    ZipPtr za = CreateArchive(archive, events);
    if (!za)
        return false;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (it->is_symlink(ec))
            continue; // a link could lead outside the folder
        // Names are relative to folder, so "/b/data/x/y.txt" packed from "/b/data" becomes
        // "x/y.txt" and can be unpacked under another base.
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (it->is_directory(ec)) {
            // Folders get entries of their own, or an empty one would be lost in the backup.
            if (zip_dir_add(za.get(), name.c_str(), ZIP_FL_ENC_GUESS) < 0) {
                Report(events, TZipSide::Zip, ZipErrorOther, Describe(zip_get_error(za.get())));
                return false;
            }
        } else if (it->is_regular_file(ec)) {
            const zip_int64_t index = AddFile(za.get(), it->path(), name, events);
            if (index < 0)
                return false;
            zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        }
    }
    // Reached with an error both when the folder could not be opened and when the walk broke off.
    // Without this check a backup lacking files would be finished as if complete.
    if (ec) {
        Report(events, TZipSide::Zip, ZipErrorReadSeek, folder.string() + ": " + ec.message());
        return false;
    }
    return Finish(std::move(za), comment, events);
}

bool ZipFiles(const std::vector<fs::path>& files, const fs::path& archive, const std::string& comment,
              const TZipEvents& events) {
    ZipPtr za = CreateArchive(archive, events);
    if (!za)
        return false;
    for (const fs::path& file : files) {
        // Only the file name goes into the archive, so two files of the same name from different
        // folders collide: libzip refuses the second and the whole archive is dropped.
        const zip_int64_t index = AddFile(za.get(), file, file.filename().string(), events);
        if (index < 0)
            return false;
        // Stored without compression, which StoredArchiveBound relies on when it counts each file
        // at its full size.
        zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    return Finish(std::move(za), comment, events);
}

uint64_t StoredArchiveBound(const std::vector<fs::path>& files, const std::string& comment) {
    // Local and central header with the name twice, the 64-bit and time fields and a data
    // descriptor stay well below this per entry.
    constexpr uint64_t EntryHeaders = 512;
    constexpr uint64_t ArchiveEnd = 512;
    // One file "data.zip" of 1000 bytes without a comment gives 512 + 1000 + 512 + 2 * 8 = 2040. A
    // file whose size cannot be read adds its headers and name alone.
    uint64_t bound = ArchiveEnd + comment.size();
    for (const fs::path& file : files) {
        std::error_code ec;
        const uint64_t size = fs::file_size(file, ec);
        bound += (ec ? 0 : size) + EntryHeaders + 2 * file.filename().string().size();
    }
    return bound;
}

// Without only, every entry is unpacked; with it, just the listed ones, named with forward
// slashes. Entries are put in place one at a time, so those already written stay when a later one
// fails. PlaceStagedFolders is the function that can roll back.
bool ExtractArchive(const fs::path& archive, const fs::path& destination,
                    const std::optional<std::vector<std::string>>& only, const TZipEvents& events) {
    int error = 0;
    ZipPtr za(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!za) {
        Report(events, TZipSide::Unzip, UnzipCodeOf(error), Describe(error));
        return false;
    }
    // Every entry is checked before anything is written.
    std::vector<Entry> entries;
    uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) {
            Report(events, TZipSide::Unzip, UnzipCodeOf(zip_error_code_zip(zip_get_error(za.get()))),
                   Describe(zip_get_error(za.get())));
            return false;
        }
        const std::string name = SafeEntryName(st.name);
        if (name.empty() || IsLink(za.get(), index) || !PathInside(destination, name)) {
            Report(events, TZipSide::Unzip, UnzipErrorCannotExtract, st.name);
            return false;
        }
        // The filter comes after the name and link checks, so one refused entry stops the
        // extraction even when it was not asked for.
        if (only && std::find(only->begin(), only->end(), name) == only->end())
            continue;
        Entry entry{index, name, name.back() == '/', st.size, st.mtime};
        total += entry.directory ? 0 : entry.size;
        entries.push_back(entry);
    }
    std::error_code sizeError;
    const uint64_t packed = fs::file_size(archive, sizeError);
    if (!sizeError && !UnpackWithinBound(packed, total)) {
        Report(events, TZipSide::Unzip, ZipErrorOther, UnpackBoundText(archive.filename().string(), packed, total));
        return false;
    }
    if (!RoomFor({{destination, total}}, events))
        return false;
    std::error_code ec;
    fs::create_directories(destination, ec);
    uint64_t done = 0;
    for (const Entry& entry : entries) {
        const fs::path target = destination / entry.name;
        const fs::path folder = entry.directory ? target : target.parent_path();
        // A folder link already on disk must not carry the entry outside the destination, nor
        // leave an empty folder there: checked before anything is made.
        bool made = Inside(destination, folder);
        if (made) {
            fs::create_directories(folder, ec);
            made = !ec;
        }
        if (!made) {
            Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
            return false;
        }
        if (entry.directory)
            continue;
        struct stat onDisk {};
        // lstat looks at the target itself and not at what it links to. A link found here is
        // replaced by the rename in WriteEntry, while a folder in a file's place ends the
        // extraction.
        if (::lstat(target.c_str(), &onDisk) == 0) {
            if (S_ISDIR(onDisk.st_mode)) {
                Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
                return false;
            }
            // The question comes just when the disk file is newer than the entry; equal times
            // overwrite silently, and so does an empty callback.
            if (entry.mtime < DosGrid(onDisk.st_mtime) && events.overwriteNewer &&
                !events.overwriteNewer(target.string())) {
                // A skipped entry still counts as done, since its size is part of total and the
                // percentage would otherwise fall behind.
                done += entry.size;
                continue;
            }
        }
        if (!WriteEntry(za.get(), entry, target, done, total, events))
            return false;
    }
    Progress(events, 100);
    return true;
}

bool ReadBackArchive(const fs::path& archive, const std::vector<std::string>& names,
                     const TZipEvents& events) {
    int error = 0;
    ZipPtr za(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!za) {
        Report(events, TZipSide::Unzip, UnzipCodeOf(error), Describe(error));
        return false;
    }
    std::vector<std::string> found;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    char buffer[65536];
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        found.emplace_back(zip_get_name(za.get(), index, 0) != nullptr ? zip_get_name(za.get(), index, 0)
                                                                       : "");
        // Read to the end: the library checks the CRC there.
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za.get(), index, 0));
        // Starting at 1 gets the loop going, and -1 stands for an entry that could not be opened.
        // The loop ends at 0 after a complete read, or below 0 on a fault.
        zip_int64_t n = in ? 1 : -1;
        while (n > 0)
            n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            zip_error_t* fault = in ? zip_file_get_error(in.get()) : zip_get_error(za.get());
            Report(events, TZipSide::Unzip, UnzipCodeOf(zip_error_code_zip(fault)), Describe(fault));
            return false;
        }
    }
    // Both lists are sorted, so the order in the archive does not matter, but missing, extra and
    // repeated names do: "a", "a" does not match "a".
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    if (found != expected) {
        Report(events, TZipSide::Unzip, ZipErrorOther, archive.string() + " holder ikke de forventede filer");
        return false;
    }
    return true;
}

namespace {

// One file of a staged folder on its way over its target.
struct TPlacedFile {
    fs::path staged;
    fs::path target;
    fs::path fresh; // the copy beside the target
    fs::path old;   // the target's old file, kept aside until every file is in place
    // Set once the old file has to be brought back from old, and cleared again if moving it there
    // failed.
    bool hadOld = false;
    // Set after fresh has taken the target's place.
    bool swapped = false;
};

// Puts back what the placement changed: old files over the new ones, new copies and made folders removed.
void UndoPlacement(std::vector<TPlacedFile>& files, const std::vector<fs::path>& madeFolders) {
    std::error_code ec;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        // Three states are told apart. After a full swap the old file goes back over the new one,
        // or the new one is removed if there was none before. If the old file was moved away but
        // the new one never arrived, it is moved back. Files not yet swapped just lose their fresh
        // copy.
        if (it->swapped) {
            if (it->hadOld)
                fs::rename(it->old, it->target, ec);
            else
                fs::remove(it->target, ec);
        } else if (it->hadOld && !fs::exists(it->target, ec)) {
            fs::rename(it->old, it->target, ec);
        }
        fs::remove(it->fresh, ec);
    }
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
        fs::remove(*it, ec); // only while empty
}

} // namespace

bool PlaceStagedFolders(const std::vector<TStagedFolder>& folders, const TZipEvents& events) {
    std::vector<TPlacedFile> files;
    std::vector<fs::path> madeFolders;
    const std::string tag = std::to_string(::getpid());
    const auto fail = [&](const fs::path& target) {
        Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
        UndoPlacement(files, madeFolders);
        return false;
    };
    // What goes where, asked about and checked before anything is written.
    std::vector<TPlacedFile> planned;
    std::vector<std::pair<fs::path, uint64_t>> writes;
    std::error_code ec;
    for (const TStagedFolder& folder : folders) {
        uint64_t bytes = 0;
        for (fs::recursive_directory_iterator it(folder.staging, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Just regular files are carried over, so an empty folder in the staging area is not
            // created at the destination.
            if (!it->is_regular_file(ec) || it->is_symlink(ec))
                continue;
            const fs::path target = folder.destination / it->path().lexically_relative(folder.staging);
            if (!Inside(folder.destination, target.parent_path())) {
                Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
                return false;
            }
            struct stat staged {};
            struct stat onDisk {};
            if (::lstat(target.c_str(), &onDisk) == 0) {
                if (!S_ISREG(onDisk.st_mode)) {
                    Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, target.string());
                    return false;
                }
                // A declined question leaves this file out of the plan, and the remaining files go
                // ahead.
                if (::stat(it->path().c_str(), &staged) == 0 && staged.st_mtime < DosGrid(onDisk.st_mtime) &&
                    events.overwriteNewer && !events.overwriteNewer(target.string()))
                    continue;
            }
            // The full size counts even over an existing file, because the old one stays on the
            // disk until the end: replacing a 5 MB file needs 5 MB more.
            bytes += it->file_size(ec);
            TPlacedFile file;
            file.staged = it->path();
            file.target = target;
            file.fresh = target.parent_path() / ("." + target.filename().string() + ".kvny" + tag);
            file.old = target.parent_path() / ("." + target.filename().string() + ".kvgl" + tag);
            planned.push_back(std::move(file));
        }
        if (ec) {
            Report(events, TZipSide::Unzip, UnzipErrorFileNotCreated, folder.staging.string());
            return false;
        }
        writes.emplace_back(folder.destination, bytes);
    }
    // The folders may share a disk: what is written on it together must fit.
    if (!RoomFor(writes, events))
        return false;
    // Every new file beside its target first; the targets are not touched yet.
    for (TPlacedFile& file : planned) {
        // The missing parents are noted before create_directories makes them, as afterwards they
        // could not be told from folders that were already there. The walk upwards ends at the
        // first folder that exists.
        for (fs::path part = file.target.parent_path(); !fs::exists(part, ec); part = part.parent_path())
            madeFolders.insert(madeFolders.begin(), part);
        fs::create_directories(file.target.parent_path(), ec);
        // Entered before the copy starts, so a half-written fresh file is removed by
        // UndoPlacement. Files that have not had their turn are not in the list.
        files.push_back(file);
        if (ec || !fs::copy_file(file.staged, file.fresh, fs::copy_options::overwrite_existing, ec) || ec)
            return fail(file.target);
        struct stat staged {};
        if (::stat(file.staged.c_str(), &staged) == 0) {
            // The copy gets the staged file's time, so a later restore compares the target by the
            // backup's time and not by the time of this copy.
            const struct timespec times[2] = {staged.st_mtim, staged.st_mtim};
            ::utimensat(AT_FDCWD, file.fresh.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
    // Then the swap, each by rename, the old files kept until all are in place.
    for (TPlacedFile& file : files) {
        file.hadOld = fs::exists(file.target, ec);
        if (file.hadOld) {
            fs::rename(file.target, file.old, ec);
            if (ec) {
                // The old file is still at its target, so there is nothing to bring back from old.
                file.hadOld = false;
                return fail(file.target);
            }
        }
        fs::rename(file.fresh, file.target, ec);
        if (ec)
            return fail(file.target);
        file.swapped = true;
    }
    // From here there is no way back. A failure to delete an old file does not change the result,
    // since the new files are all in place.
    for (const TPlacedFile& file : files)
        if (file.hadOld)
            fs::remove(file.old, ec);
    return true;
}

TPrivateTempFolder::TPrivateTempFolder() {
    // The name is appended directly, so GetTempFolder's result has to end in a slash. mkdtemp
    // replaces the X's in the string itself and creates the folder for the current user alone. On
    // failure path_ stays empty, which the destructor relies on.
    std::string pattern = GetTempFolder() + "korvane_sik_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

TPrivateTempFolder::~TPrivateTempFolder() {
    if (path_.empty())
        return;
    // The error code keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace kv
