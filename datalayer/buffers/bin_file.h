// A binary table file: the blocks of one or more in-memory tables, written and read in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "datalayer/buffers/table_block_header.h"
#include "datalayer/general/kv_object.h"

namespace kv {

class TReplacementFile;

enum class TBinFileState { Closed = 0, Writing = 1, Reading = 2 };

// Failures raise EKvIOErr with the suite's texts; a failing write, or a read that fails other than
// by running short, raises EInOutError "I/O error <n>" (103 when the file is not open that way).
//
// Writing goes to a new file beside the old one, which replaces it only when the file is closed
// after every write succeeded: a failed save (a full disk) keeps the old file whole. A file that
// is read-only cannot be created anew.
class TBinFile : public TObject {
public:
    explicit TBinFile(std::string fileName);
    // Closes an open file; never throws. A file being written replaces the old one unless a write
    // failed or the destruction is part of an exception's unwinding.
    ~TBinFile() override;
    TBinFile(const TBinFile&) = delete;
    TBinFile& operator=(const TBinFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    TBinFileState State() const { return state_; }

    // Each acts only in the state it belongs to and does nothing otherwise.
    void OpenWrite();
    void CloseWrite();
    void OpenRead();
    void CloseRead();
    // Closes in whatever state.
    void Close();
    // The system's error code of the last OpenWrite that failed; 0 when none did.
    int OpenWriteError() const { return openWriteError_; }

    void BinWriteHeader(const TableBlockHeader& header);
    void BinWriteBlock(const void* buffer, int32_t n);
    // A header whose sizes do not hold together, or whose records run past the end of the file,
    // is refused as a corrupt file before anything is allocated for it.
    void BinReadHeader(TableBlockHeader& header);
    // Moves the read position to offset, from the start of a plain file; EKvIOErr when it cannot.
    void SeekTo(int64_t offset);
    // A nil buffer reads nothing.
    void BinReadBlock(void* buffer, int32_t n);
    // Bytes from the read position to the end, or -1 when that cannot be told (not a plain file).
    int64_t Remaining() const;

private:
    [[noreturn]] void RaiseCorrupt() const;
    void CloseFile();
    void CloseWriting();

    std::string fileName_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<TReplacementFile> out_;
    bool writeFailed_ = false;
    int openWriteError_ = 0;
    int exceptionsAtOpen_ = 0;
    TBinFileState state_ = TBinFileState::Closed;
};

} // namespace kv
