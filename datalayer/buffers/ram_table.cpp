// The in-memory table: growth rules, record moves and the table's block in a binary table file.
#include "datalayer/buffers/ram_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table_reg.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "platform/code_page.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Keeps records in one heap block described by a count and an allocated size in bytes, and grows,
// edits, loads and saves that block. Additions compute their new size in 64 bits, pass it through
// CheckedBytes, which raises on anything outside 0 to INT32_MAX, and reach the memory through
// Reserve and Resize. Since a resize may move the block, record pointers handed out earlier do not
// survive growth. Edits clear the bytes they vacate, which keeps the spare room zero. Rows from a
// query and blocks from a file are both appended behind the records already held.
int32_t CheckedBytes(int64_t bytes) {
    if (bytes > INT32_MAX || bytes < 0)
        throw EIntOverflow("Integer overflow");
    return static_cast<int32_t>(bytes);
}

// Gives the caller a private copy, so that a record lying in the table's own block survives the
// block being freed, moved or shifted.
std::vector<uint8_t> CopyOf(const void* rec, int32_t size) {
    const auto* p = static_cast<const uint8_t*>(rec);
    return std::vector<uint8_t>(p, p + size);
}

} // namespace

TRAMTable::TRAMTable(int32_t recSize, int32_t mode, std::string_view name, uint16_t blockSize,
                     TRAMTableReg* registry)
    : blockSize_(blockSize), recSize_(recSize), mode_(mode) {
    // Checked before anything else, as later code divides by the record size.
    if (recSize < 1)
        throw ERangeError("TRAMTable: record size " + std::to_string(recSize) + " is not positive");
    const std::string bytes = Utf8ToCp1252(name);
    // Copies at most NameBytes - 1 bytes into an array that starts as zeros, so a terminating zero
    // remains even for a cut name.
    std::memcpy(name_.data(), bytes.data(), std::min<size_t>(bytes.size(), TableBlockHeader::NameBytes - 1));
    // Listed last: an exception further up would otherwise leave the registry pointing at a table
    // that was never built.
    if (registry != nullptr)
        registry->Add(this);
}

TRAMTable::~TRAMTable() {
    if (registry_ != nullptr)
        registry_->Remove(this);
    std::free(data_);
}

void TRAMTable::Resize(int32_t bytes) {
    if (bytes < 0)
        throw ERangeError("Range check error");
    if (bytes == 0) {
        std::free(data_);
        data_ = nullptr;
    } else if (bytes != allocBytes_) {
        auto* p = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(bytes)));
        // A failed realloc leaves the old block valid, and no field has changed yet, so the table
        // still holds its records.
        if (p == nullptr)
            throw std::bad_alloc();
        data_ = p;
        // Only the added tail is cleared. During LoadRows this is skipped, and its guard clears
        // what no row has filled.
        if (bytes > allocBytes_ && !appending_)
            std::memset(data_ + allocBytes_, 0, static_cast<size_t>(bytes - allocBytes_));
    }
    allocBytes_ = bytes;
    // Cuts to whole records: with 8-byte records, 5 held and 20 bytes asked for, the count becomes
    // 2 and bytes 16 to 19, the start of the third record, are cleared.
    if (static_cast<int64_t>(count_) * recSize_ > bytes) {
        count_ = bytes / recSize_;
        // The cut record's leading bytes would otherwise stay behind the records.
        const int32_t held = count_ * recSize_;
        if (bytes > held)
            std::memset(data_ + held, 0, static_cast<size_t>(bytes - held));
    }
}

void TRAMTable::Allocate(int32_t bytes) {
    Resize(bytes);
}

void TRAMTable::Reserve(int32_t bytes) {
    if (allocBytes_ == 0)
        Allocate(bytes);
    else
        Resize(bytes);
}

// Frees the block without going through Resize. Name, mode and cursor keep their values.
void TRAMTable::Clear() {
    std::free(data_);
    data_ = nullptr;
    allocBytes_ = 0;
    count_ = 0;
    ContentReset();
}

void TRAMTable::InitWithRec(const void* rec, int32_t capacity) {
    // Computed before Clear, so an overflowing capacity raises while the old records are still
    // there. A capacity of 3 with 16-byte records gives room for 10, which is 160 bytes.
    const int32_t bytes = CheckedBytes(static_cast<int64_t>(std::max(capacity, 10)) * recSize_);
    const std::vector<uint8_t> copy = CopyOf(rec, recSize_);
    Clear();
    Allocate(bytes);
    std::memcpy(data_, copy.data(), static_cast<size_t>(recSize_));
    count_ = 1;
}

void TRAMTable::AddRec(const void* rec) {
    const int64_t newCount = static_cast<int64_t>(count_) + 1;
    if (CheckedBytes(newCount * recSize_) > allocBytes_) {
        const std::vector<uint8_t> copy = CopyOf(rec, recSize_);
        // Grows by about a tenth plus one record: adding the 21st record to a full table makes
        // room for 21 + 2 + 1 = 24.
        Reserve(CheckedBytes((newCount + newCount / 10 + 1) * recSize_));
        std::memcpy(RecAt(static_cast<int32_t>(newCount)), copy.data(), static_cast<size_t>(recSize_));
    } else {
        // Nothing is reallocated here, so rec stays valid even inside the table, and memmove
        // allows for an overlap.
        std::memmove(RecAt(static_cast<int32_t>(newCount)), rec, static_cast<size_t>(recSize_));
    }
    count_ = static_cast<int32_t>(newCount);
}

void TRAMTable::InsertRec(const void* rec, int32_t index) {
    if (index == count_ + 1) {
        AddRec(rec);
        return;
    }
    if (index < 1 || index > count_)
        return;
    // The moves below would shift a record taken from this table's own memory.
    const std::vector<uint8_t> copy = CopyOf(rec, recSize_);
    const int64_t newCount = static_cast<int64_t>(count_) + 1;
    // Grows by a quarter, rounded down: a full table of 7 gets room for 8 + 2 = 10 records, while
    // one of 2 gets an exact fit for 3.
    if (CheckedBytes(newCount * recSize_) > allocBytes_)
        Reserve(CheckedBytes((newCount + newCount / 4) * recSize_));
    // Opens the gap from index to the end: inserting at 2 among 5 records moves four of them, 2 to
    // 5, up by one place.
    std::memmove(RecAt(index + 1), RecAt(index), static_cast<size_t>(count_ - index + 1) * recSize_);
    std::memcpy(RecAt(index), copy.data(), static_cast<size_t>(recSize_));
    count_ = static_cast<int32_t>(newCount);
}

void TRAMTable::PutRec(const void* rec, int32_t index) {
    if (index >= 1 && index <= count_)
        std::memmove(RecAt(index), rec, static_cast<size_t>(recSize_));
}

void TRAMTable::GetRec(void* rec, int32_t index) {
    if (index >= 1 && index <= count_)
        std::memmove(rec, RecAt(index), static_cast<size_t>(recSize_));
}

void TRAMTable::DeleteRecAt(void* recPtr) {
    auto* p = static_cast<uint8_t*>(recPtr);
    if (data_ == nullptr || p < data_)
        return;
    const int64_t offset = p - data_;
    // Rejects addresses behind the last record and those inside a record, since moving from there
    // would misalign everything that follows.
    if (offset >= static_cast<int64_t>(count_) * recSize_ || offset % recSize_ != 0)
        return;
    // The bytes past the records are zero already: only the records after p move.
    uint8_t* end = data_ + static_cast<int64_t>(count_) * recSize_;
    // Moves zero bytes for the last record. Deleting the second of four 8-byte records moves 16
    // bytes down and then clears bytes 24 to 31.
    std::memmove(p, p + recSize_, static_cast<size_t>(end - (p + recSize_)));
    std::memset(end - recSize_, 0, static_cast<size_t>(recSize_));
    --count_;
}

int32_t TRAMTable::DeleteRecs(const std::vector<bool>& marked) {
    const auto marks = static_cast<int32_t>(std::min<size_t>(marked.size(), static_cast<size_t>(count_)));
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (i < marks && marked[static_cast<size_t>(i)])
            continue;
        // kept never runs ahead of i, so no unread record is overwritten. With 2 and 4 marked out
        // of 5, record 3 goes to place 2 and 5 to place 3, and places 4 and 5 are cleared below.
        if (kept != i)
            std::memcpy(RecAt(kept + 1), RecAt(i + 1), static_cast<size_t>(recSize_));
        ++kept;
    }
    const int32_t removed = count_ - kept;
    if (removed > 0)
        std::memset(RecAt(kept + 1), 0, static_cast<size_t>(removed) * recSize_);
    count_ = kept;
    return removed;
}

void* TRAMTable::First() {
    // Set even for an empty table; the Next that follows then moves to 2 and returns nil.
    cursor_ = 1;
    return count_ > 0 ? RecAt(1) : nullptr;
}

void* TRAMTable::Next() {
    // Stops at the largest value, since one more step would overflow the cursor.
    if (cursor_ < INT32_MAX)
        ++cursor_;
    return cursor_ >= 1 && cursor_ <= count_ ? RecAt(cursor_) : nullptr;
}

void* TRAMTable::GetRecPtr(int32_t index) {
    if (index < 1 || index > count_)
        return nullptr;
    // A valid index also moves the cursor, so Next continues from there; an invalid one leaves it
    // alone.
    cursor_ = index;
    return RecAt(index);
}

int32_t TRAMTable::RecCount() {
    return count_;
}

void* TRAMTable::Data() {
    return data_;
}

void TRAMTable::LoadRows(int32_t delta, const TRowFetch& fetch) {
    delta = std::max(delta, 1);
    // With 40-byte records the cap is 2500, so a delta of 5000 reserves 100000 bytes on top of the
    // present allocation.
    delta = std::min(delta, static_cast<int32_t>(100000u / static_cast<uint32_t>(recSize_)));
    int64_t target = static_cast<int64_t>(delta) * recSize_ + allocBytes_;
    CheckedBytes(target);
    std::vector<uint8_t> work(static_cast<size_t>(recSize_));
    const int32_t before = count_;
    // The first row is fetched before any memory is taken, so a select that raises leaves the
    // table untouched.
    bool more = fetch(work.data());
    // The room grown for the rows is cleared only where no row came to fill it, also when a
    // fetch raises.
    struct TAppending {
        TRAMTable& table;
        explicit TAppending(TRAMTable& t) : table(t) { table.appending_ = true; }
        ~TAppending() {
            table.appending_ = false;
            const int64_t filled = static_cast<int64_t>(table.count_) * table.recSize_;
            if (table.allocBytes_ > filled)
                std::memset(table.data_ + filled, 0, static_cast<size_t>(table.allocBytes_ - filled));
        }
    } appending(*this);
    if (more)
        Reserve(static_cast<int32_t>(target));
    while (more) {
        // Counted in whole records, so an allocation that is not a multiple of the record size
        // never lets a row run past it.
        if ((static_cast<int64_t>(count_) + 1) * recSize_ > target) {
            // Adds a tenth of the count plus one record, so a load that fills its room at 100
            // records gets space for 11 more.
            target += static_cast<int64_t>(count_ / 10 + 1) * recSize_;
            Resize(CheckedBytes(target));
        }
        std::memcpy(RecAt(count_ + 1), work.data(), static_cast<size_t>(recSize_));
        ++count_;
        more = fetch(work.data());
    }
    // Gives back the unused room. The product cannot overflow, as the records held lie within an
    // allocation counted in 32 bits.
    Resize(count_ * recSize_);
    if (count_ != before)
        ContentReset();
}

void TRAMTable::LoadODBC(TConnVar connVar, ODBCTableNo tableNo, const std::string& where, int32_t delta) {
    if (connVar == nullptr || *connVar == nullptr || !(*connVar)->Succeeded())
        throw EKvFatalErr("TRAMTable.LoadODBC: The following table does not have an ODBC-connection: " +
                          GetName());
    ODBCdbCl& db = **connVar;
    const int32_t size = db.Layer().Catalogue.RecordSize(tableNo);
    // Rows are written into a work buffer of this table's record size, so a differing size has to
    // be refused before the select.
    if (size != recSize_)
        throw EKvFatalErr("TRAMTable.LoadODBC: table " + std::to_string(uint16_t(tableNo)) +
                          " has records of " + std::to_string(size) +
                          " bytes in the connection's generation, " + GetName() + " of " +
                          std::to_string(recSize_));
    // On the layer's own SQLite connection a load reads in a transaction of its own, where the
    // rows are stepped from the file as they are fetched rather than read whole first; the read
    // lock lasts as long as the load, as it would for a result read whole.
    std::optional<TODBCTransaction> readTogether;
    if (db.SQLiteDirect() && !db.InTransaction())
        readTogether.emplace(db);
    ODBCSTMT stmt(db);
    if (!stmt.Succeeded())
        throw EKvFatalErr("TRAMTable.LoadODBC: Could not access ODBC-reference for the following table: " +
                          GetName());
    bool first = true;
    LoadRows(delta, [&](void* rec) {
        if (first) {
            first = false;
            // Only the select is told where to put the row; SQLFetch gets no address. This relies
            // on LoadRows passing the same work buffer on each call.
            stmt.SQLSelect(tableNo, rec, where);
        } else {
            stmt.SQLFetch();
        }
        return stmt.Succeeded();
    });
    if (readTogether)
        readTogether->Commit();
}

void TRAMTable::TrimCapacity() {
    if (allocBytes_ > count_ * recSize_)
        Resize(count_ * recSize_);
}

std::string TRAMTable::GetName() const {
    return Cp1252ToUtf8(std::string_view(name_.data(), ::strnlen(name_.data(), name_.size())));
}

TableBlockHeader TRAMTable::Header() const {
    TableBlockHeader h;
    h.BlockSize = blockSize_;
    h.RecSize = recSize_;
    h.Count = count_;
    h.AllocBytes = allocBytes_;
    h.Mode = mode_;
    h.Name = name_;
    return h;
}

void TRAMTable::SaveToBinFile(TBinFile& file) {
    file.BinWriteHeader(Header());
    // Writes the spare room too, because the header announces allocBytes_ and the loader reads
    // that many bytes.
    file.BinWriteBlock(data_, allocBytes_);
}

void TRAMTable::LoadFromBinFile(TBinFile& file) {
    TableBlockHeader h;
    file.BinReadHeader(h);
    if (h.RecSize != recSize_)
        throw EKvIOErr("Error in the compress file. Compress the database again.");
    // The block goes right after the records held, not after the allocation: a table with spare
    // capacity would otherwise get a gap of stale records.
    const int64_t base = static_cast<int64_t>(count_) * recSize_;
    const int64_t newCount = static_cast<int64_t>(count_) + h.Count;
    const int32_t newAlloc = CheckedBytes(base + h.AllocBytes);
    CheckedBytes(newCount * recSize_);
    // From a file of unknown size (a pipe) the records come in steps that grow with what arrived,
    // so a header claiming more than the file holds fails before memory is taken for all of it.
    std::vector<uint8_t> staged;
    if (h.AllocBytes > 0 && file.Remaining() < 0) {
        constexpr int64_t FirstStep = 1 << 20;
        int64_t got = 0;
        while (got < h.AllocBytes) {
            // From the second step on, each one doubles what has arrived: a 5 MiB block comes as
            // 1, 1, 2 and 1 MiB.
            const int64_t step = std::min<int64_t>(h.AllocBytes - got, std::max(FirstStep, got));
            staged.resize(static_cast<size_t>(got + step));
            file.BinReadBlock(staged.data() + got, static_cast<int32_t>(step));
            got += step;
        }
    }
    const int32_t oldAlloc = allocBytes_;
    // A staged block has arrived completely by now, so a short pipe raises before the table is
    // touched.
    Reserve(newAlloc);
    if (!staged.empty()) {
        std::memcpy(data_ + base, staged.data(), staged.size());
    } else if (h.AllocBytes > 0) {
        try {
            file.BinReadBlock(data_ + base, h.AllocBytes);
        } catch (...) {
            // Part of the block may have been read already. It is cleared before going back to the
            // old size, because it may lie in that allocation's spare room, and count_ has not
            // changed yet.
            std::memset(data_ + base, 0, static_cast<size_t>(h.AllocBytes));
            Resize(oldAlloc);
            throw;
        }
    }
    const int64_t held = newCount * recSize_;
    // Clears whatever the file held behind its records, so the spare room is zero again.
    if (newAlloc > held)
        std::memset(data_ + held, 0, static_cast<size_t>(newAlloc - held));
    count_ = static_cast<int32_t>(newCount);
    blockSize_ = h.BlockSize;
    mode_ = h.Mode;
    // Cleared first, so a shorter name leaves no tail of the previous one.
    name_.fill(0);
    std::memcpy(name_.data(), h.Name.data(), ::strnlen(h.Name.data(), TableBlockHeader::NameBytes - 1));
    if (h.Count > 0)
        ContentReset();
}

} // namespace kv
