// The record byte buffer.
#include "evledger/shell/qv_mem.h"

#include <cstring>

#include "datalayer/general/date_records.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// The year of the date that stands for "none". A real 1 January 1901 is stored with the same bytes
// and therefore also reads back as 0.
constexpr int EmptyYear = 1901;

} // namespace

// A size of 0 still allocates one byte, so GetData has an address to give, while size_ stays 0 and
// every typed write is refused.
TQVMem::TQVMem(std::size_t size) : data_(new uint8_t[size ? size : 1]()), size_(size) {}

// A null block counts as size 0, whatever size says. The old block is freed here, so pointers
// taken earlier from GetData no longer hold.
void TQVMem::SetData(std::unique_ptr<uint8_t[]> block, std::size_t size) {
    data_ = std::move(block);
    size_ = data_ ? size : 0;
}

void TQVMem::Check(std::size_t pos, std::size_t n) const {
    if (!Fits(pos, n)) {
        throw ERangeError("Range check error");
    }
}

bool TQVMem::SetInt(int32_t value, std::size_t pos) {
    if (!Fits(pos, 4)) {
        return false;
    }
    // Copied byte by byte because pos need not be aligned for an integer; the other typed reads
    // and writes do the same.
    std::memcpy(data_.get() + pos, &value, 4);
    return true;
}

int32_t TQVMem::GetInt(std::size_t pos) const {
    Check(pos, 4);
    int32_t v;
    std::memcpy(&v, data_.get() + pos, 4);
    return v;
}

bool TQVMem::SetText(const std::string& text, std::size_t pos) {
    // The zero byte needs room too: eight characters at position 0 take nine bytes and are refused
    // by a block of eight.
    if (text.size() > 255 || !Fits(pos, text.size() + 1)) {
        return false;
    }
    std::memcpy(data_.get() + pos, text.data(), text.size());
    data_[pos + text.size()] = 0;
    return true;
}

std::string TQVMem::GetText(std::size_t pos, std::size_t len) const {
    if (len > 256) {
        throw ERangeError("Range check error");
    }
    // All len bytes must lie inside the block, even when the text ends sooner. A field without a
    // zero byte is read up to len and no further.
    Check(pos, len);
    const char* p = reinterpret_cast<const char*>(data_.get() + pos);
    return std::string(p, strnlen(p, len));
}

bool TQVMem::SetReal(std::size_t pos, double value) {
    if (!Fits(pos, 8)) {
        return false;
    }
    std::memcpy(data_.get() + pos, &value, 8);
    return true;
}

double TQVMem::GetReal(std::size_t pos) const {
    Check(pos, 8);
    double v;
    std::memcpy(&v, data_.get() + pos, 8);
    return v;
}

bool TQVMem::SetDate(std::size_t pos, TDateTime value) {
    if (!Fits(pos, sizeof(TDateRec))) {
        return false;
    }
    TDateRec r{EmptyYear, 1, 1};
    if (value != 0) {
        int y, m, d;
        DecodeDate(value, y, m, d);
        r = {int16_t(y), uint16_t(m), uint16_t(d)};
    }
    std::memcpy(data_.get() + pos, &r, sizeof r);
    return true;
}

TDateTime TQVMem::GetDate(std::size_t pos) const {
    Check(pos, sizeof(TDateRec));
    TDateRec r;
    std::memcpy(&r, data_.get() + pos, sizeof r);
    if (r.year == EmptyYear && r.month == 1 && r.day == 1) {
        return 0;
    }
    TDateTime v = 0;
    // Words that form no valid date read as 0, whereas GetTimestamp raises for them.
    return TryEncodeDate(r.year, r.month, r.day, v) ? v : 0;
}

bool TQVMem::SetTimestamp(std::size_t pos, TDateTime value) {
    if (!Fits(pos, sizeof(TTimeStampRec))) {
        return false;
    }
    TTimeStampRec r{EmptyYear, 1, 1, 0, 0, 0, 0};
    if (value != 0) {
        int y, mo, d, h, mi, s, ms;
        DecodeDate(value, y, mo, d);
        DecodeTime(value, h, mi, s, ms);
        // The milliseconds are decoded but not stored, so 10:15:30.400 reads back as 10:15:30.
        r = {int16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
    }
    std::memcpy(data_.get() + pos, &r, sizeof r);
    return true;
}

TDateTime TQVMem::GetTimestamp(std::size_t pos) const {
    if (pos >= 32768) {
        throw ERangeError("Range check error");
    }
    Check(pos, sizeof(TTimeStampRec));
    TTimeStampRec r;
    std::memcpy(&r, data_.get() + pos, sizeof r);
    if (r.year == EmptyYear && r.month == 1 && r.day == 1 && r.hour == 0 && r.minute == 0 && r.second == 0 &&
        r.fraction == 0) {
        return 0;
    }
    if (r.year < 0 || r.fraction >= 65536) {
        throw ERangeError("Range check error");
    }
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(r.year, r.month, r.day, date) ||
        !TryEncodeTime(r.hour, r.minute, r.second, int(r.fraction), time)) {
        throw ERangeError("Range check error");
    }
    // Before day 0 the time still counts away from zero: day -1 at 06:00 is -1 - 0.25 = -1.25,
    // where adding would give -0.75.
    return date >= 0 ? date + time : date - time;
}

bool TQVMem::SetBool(bool value, std::size_t pos) {
    // Positions from 32768 are ignored, as the record layouts never reach them.
    if (pos < 32768) {
        SetInt(value ? 1 : 0, pos);
    }
    return true;
}

bool TQVMem::GetBool(std::size_t pos) const {
    return GetInt(pos) == 1;
}

bool TQVMem::SetLevelSymbol(std::optional<int> level, std::size_t pos) {
    if (pos >= 32768) {
        throw ERangeError("Range check error");
    }
    // An empty optional equals no number, so it falls through both comparisons to 'L'.
    const char symbol = level == 2 ? 'V' : level == 3 ? 'E' : 'L';
    if (!Fits(pos, 2)) {
        return false;
    }
    data_[pos] = uint8_t(symbol);
    data_[pos + 1] = 0;
    return true;
}

std::string WindowsFolder() {
    return {};
}

std::string SystemFolder() {
    return {};
}

} // namespace kv
