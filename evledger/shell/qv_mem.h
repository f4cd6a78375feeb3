// A small owned block of bytes with typed reads and writes at byte offsets, in the suite's record
// conventions: the grid pages build their row records with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace kv {

class TQVMem {
public:
    // Size bytes, all zero.
    explicit TQVMem(std::size_t size);
    TQVMem(const TQVMem&) = delete;
    TQVMem& operator=(const TQVMem&) = delete;

    uint8_t* GetData() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    // Frees the current block and takes block (of size bytes) over.
    void SetData(std::unique_ptr<uint8_t[]> block, std::size_t size);

    // Each Set answers false when the value does not fit inside the block (nothing written);
    // each Get raises ERangeError for a position outside it.
    bool SetInt(int32_t value, std::size_t pos);
    int32_t GetInt(std::size_t pos) const;
    // The characters and a zero byte; at most 255 characters.
    bool SetText(const std::string& text, std::size_t pos);
    // The zero-terminated characters among the len bytes at pos (len at most 256).
    std::string GetText(std::size_t pos, std::size_t len) const;
    bool SetReal(std::size_t pos, double value);
    double GetReal(std::size_t pos) const;
    // Year, month, day as 16-bit words; 0 is written as 1 January 1901, which reads back as 0.
    bool SetDate(std::size_t pos, TDateTime value);
    TDateTime GetDate(std::size_t pos) const;
    // Year, month, day, hour, minute, second as 16-bit words and a 32-bit fraction written as 0
    // and read as milliseconds; 0 is written as 1 January 1901 00:00:00, which reads back as 0.
    bool SetTimestamp(std::size_t pos, TDateTime value);
    TDateTime GetTimestamp(std::size_t pos) const;
    // 1 or 0 in 32 bits; only a stored 1 reads as true.
    bool SetBool(bool value, std::size_t pos);
    bool GetBool(std::size_t pos) const;
    // "L" for level 1 and for none or any other, "V" for 2, "E" for 3, and a zero byte.
    bool SetLevelSymbol(std::optional<int> level, std::size_t pos);

private:
    bool Fits(std::size_t pos, std::size_t n) const { return pos <= size_ && n <= size_ - pos; }
    void Check(std::size_t pos, std::size_t n) const;

    std::unique_ptr<uint8_t[]> data_;
    std::size_t size_;
};

// The Windows folder and the Windows system folder: there are none here, so both are empty and
// a caller looking for a program in them finds none.
std::string WindowsFolder();
std::string SystemFolder();

} // namespace kv
