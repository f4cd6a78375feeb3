// Whole files as bytes: the reads and the crash-safe writes that ini files, seals and logs share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// Reads the whole file into bytes; 0, or the errno of the failure (bytes is then empty).
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes all of data to fd, retrying after interruptions; 0, or the errno of the failure.
int WriteAll(int fd, const void* data, std::size_t size);

// Read-only as Windows means it: the file exists and its owner has no write permission. Read
// from the mode bits, so that root, whose access ignores them, gets the same answer.
bool IsReadOnlyFile(const std::filesystem::path& path);

// The crash-safe replace of a file: the new content goes into a temporary file beside target and
// Commit renames it over target, so a reader sees the old file or the new one, never a part. An
// existing target keeps its permission bits. A replacement never committed is removed when it
// is destroyed, and target stays as it was.
class TReplacementFile {
public:
    // Raises EInOutError (code = errno) when target is read-only (EACCES) or the temporary file
    // cannot be created.
    explicit TReplacementFile(std::filesystem::path target);
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    // 0, or the errno of the failure.
    int Write(const void* data, std::size_t size);
    // Permission bits for the new file in place of target's.
    void SetPermissions(unsigned mode) { mode_ = mode & 07777; }
    // Flushes the new file to disk and renames it over target; raises EInOutError (code = errno)
    // and leaves target untouched on failure. Once only.
    void Commit();
    // Removes the new file; target stays as it was. Never throws.
    void Abandon() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int mode_ = -1;
};

// A replacement killed before its commit leaves its temporary file beside target, as large as
// target: this removes those whose writer is gone. A file is left whose writer still lives here,
// or still holds its lock (a writer on another machine sharing the folder). Every replacement of
// target does it first; a program that may leave target alone does it itself.
void RemoveAbandonedReplacements(const std::filesystem::path& target);

// The whole new content of target at once, through a TReplacementFile.
void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

// Appends bytes to the file (created when missing) in one write; raises EInOutError on failure.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace kv
