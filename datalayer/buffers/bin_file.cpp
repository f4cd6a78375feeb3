// The file object of binary table files, reading defensively: a file from outside never makes a
// reader allocate or copy beyond what the file holds.
#include "datalayer/buffers/bin_file.h"

#include <cerrno>
#include <exception>
#include <sys/stat.h>

#include "datalayer/general/kv_exceptions.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Writes and reads the raw blocks of a table file as a machine of three states: closed, writing
// and reading. Written bytes go to a TReplacementFile, which takes the old file's place on Commit;
// that happens on closing or destruction unless a write failed or an exception is unwinding.
// Reading uses a stdio stream, and a header is decoded and checked against the bytes left before
// the caller gets it. Opening does nothing unless the object is closed, so it must be closed
// before it changes direction.
constexpr int FileNotOpen = 103;

[[noreturn]] void RaiseInOut(int code) {
    throw EInOutError("I/O error " + std::to_string(code), code);
}

} // namespace

TBinFile::TBinFile(std::string fileName) : fileName_(std::move(fileName)) {}

TBinFile::~TBinFile() {
    if (file_ != nullptr)
        std::fclose(file_);
    if (out_ == nullptr)
        return;
    // Unwinding: the caller did not get to finish the file, so the old one stays.
    if (writeFailed_ || std::uncaught_exceptions() > exceptionsAtOpen_)
        return;
    try {
        out_->Commit();
    } catch (...) {
        // A destructor never throws; the old file stays as it was.
    }
}

void TBinFile::OpenWrite() {
    if (state_ != TBinFileState::Closed)
        return;
    try {
        out_ = std::make_unique<TReplacementFile>(fileName_);
    } catch (const EInOutError& e) {
        openWriteError_ = e.Code();
        throw EKvIOErr("Unable to create the compressed file \"" + fileName_ + "\".");
    }
    openWriteError_ = 0;
    writeFailed_ = false;
    // The baseline for the destructor's test. A file opened while another exception is already
    // unwinding (count 1) and then destroyed normally compares 1 > 1, which is false, and is still
    // committed.
    exceptionsAtOpen_ = std::uncaught_exceptions();
    state_ = TBinFileState::Writing;
}

void TBinFile::CloseWrite() {
    if (state_ == TBinFileState::Writing)
        CloseFile();
}

void TBinFile::OpenRead() {
    if (state_ != TBinFileState::Closed)
        return;
    file_ = std::fopen(fileName_.c_str(), "rbe");
    if (file_ == nullptr)
        throw EKvIOErr("Unable to open the compressed file \"" + fileName_ + "\".");
    state_ = TBinFileState::Reading;
}

void TBinFile::CloseRead() {
    if (state_ == TBinFileState::Reading)
        CloseFile();
}

void TBinFile::Close() {
    if (state_ != TBinFileState::Closed)
        CloseFile();
}

void TBinFile::CloseWriting() {
    // Ownership moves to a local and the state becomes Closed before Commit can throw, so after a
    // failure the object can be opened again and the destructor has nothing left to commit.
    std::unique_ptr<TReplacementFile> out = std::move(out_);
    state_ = TBinFileState::Closed;
    // After a failed write the caller has its error already; the half-written file goes.
    if (writeFailed_)
        return;
    try {
        out->Commit();
    } catch (const EInOutError&) {
        throw EKvIOErr("Unable to close the compressed file \"" + fileName_ + "\".");
    }
}

void TBinFile::CloseFile() {
    if (state_ == TBinFileState::Writing) {
        CloseWriting();
        return;
    }
    const int rc = std::fclose(file_);
    // Cleared before the throw below: the stream is gone even when fclose fails, and the
    // destructor would otherwise close it a second time.
    file_ = nullptr;
    state_ = TBinFileState::Closed;
    if (rc != 0)
        throw EKvIOErr("Unable to close the compressed file \"" + fileName_ + "\".");
}

void TBinFile::RaiseCorrupt() const {
    throw EKvIOErr("Error in the compressed file \"" + fileName_ + "\". Compress the database again.");
}

int64_t TBinFile::Remaining() const {
    struct stat st {};
    if (file_ == nullptr || fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const off_t pos = ftello(file_);
    if (pos < 0)
        return -1;
    // A seek may land past the end. That counts as 0 bytes left, because a negative result would
    // be taken for an unknown size.
    return st.st_size > pos ? static_cast<int64_t>(st.st_size - pos) : 0;
}

void TBinFile::BinWriteHeader(const TableBlockHeader& header) {
    const TableBlockHeader::TBytes bytes = header.Encode();
    BinWriteBlock(bytes.data(), TableBlockHeader::Size);
}

void TBinFile::BinWriteBlock(const void* buffer, int32_t n) {
    if (state_ != TBinFileState::Writing)
        RaiseInOut(FileNotOpen);
    if (n <= 0)
        return;
    if (const int error = out_->Write(buffer, static_cast<size_t>(n)); error != 0) {
        writeFailed_ = true;
        RaiseInOut(error);
    }
}

void TBinFile::BinReadHeader(TableBlockHeader& header) {
    TableBlockHeader::TBytes bytes{};
    BinReadBlock(bytes.data(), TableBlockHeader::Size);
    const TableBlockHeader h = TableBlockHeader::Decode(bytes);
    if (!h.IsConsistent())
        RaiseCorrupt();
    const int64_t left = Remaining();
    // For a pipe left is -1 and this check is skipped. With 24 bytes claimed and 23 left the block
    // is refused, and the caller's header keeps its old value because it is assigned last.
    if (left >= 0 && h.AllocBytes > left)
        RaiseCorrupt();
    header = h;
}

void TBinFile::SeekTo(int64_t offset) {
    if (state_ != TBinFileState::Reading)
        RaiseInOut(FileNotOpen);
    if (offset < 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        RaiseCorrupt();
}

void TBinFile::BinReadBlock(void* buffer, int32_t n) {
    if (state_ != TBinFileState::Reading)
        RaiseInOut(FileNotOpen);
    if (buffer == nullptr || n <= 0)
        return;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(n), file_);
    if (got == static_cast<size_t>(n))
        return;
    if (std::ferror(file_))
        RaiseInOut(errno != 0 ? errno : EIO);
    RaiseCorrupt();
}

} // namespace kv
