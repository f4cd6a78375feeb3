// The suite's in-memory table: fixed-size records numbered from 1, contiguous in memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/buffers/connection_variable.h"
#include "datalayer/buffers/table_block_header.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_object.h"

namespace kv {

class TBinFile;
class TRAMTableReg;

// Table modes, kept in the block header.
constexpr int32_t RAMTableModePlain = 1;
constexpr int32_t RAMTableModeDatabase = 2;
constexpr int32_t RAMTableModeNotifying = 3;

// Records are untyped blocks of RecSize bytes, copied byte for byte; a record passed in may lie in
// the table's own memory. Bytes of the allocation beyond the records held are always zero, so a
// table saved untrimmed still writes nothing but its records and zeros.
class TRAMTable : public TObject {
public:
    // Fetches the next row into the work record; false when there is none. The first call is the
    // select itself.
    using TRowFetch = std::function<bool(void* rec)>;

    // RecSize below 1 raises ERangeError. Names longer than 10 characters are cut. The table is
    // listed in registry (which may be nil) for its whole life.
    TRAMTable(int32_t recSize, int32_t mode, std::string_view name, uint16_t blockSize,
              TRAMTableReg* registry = nullptr);
    ~TRAMTable() override;
    TRAMTable(const TRAMTable&) = delete;
    TRAMTable& operator=(const TRAMTable&) = delete;

    // Reallocates to exactly bytes, keeping the leading records; records that no longer fit are
    // dropped (0 frees the memory). Every change of capacity goes through Resize or Allocate.
    virtual void Resize(int32_t bytes);
    virtual void Allocate(int32_t bytes);
    virtual void Clear();
    // Clear, then room for max(capacity, 10) records, rec as record 1.
    virtual void InitWithRec(const void* rec, int32_t capacity);
    virtual void AddRec(const void* rec);
    // Index Count+1 appends; any other index outside 1..Count changes nothing.
    virtual void InsertRec(const void* rec, int32_t index);
    // Outside 1..Count they do nothing.
    virtual void PutRec(const void* rec, int32_t index);
    virtual void GetRec(void* rec, int32_t index);
    // recPtr must be the start of a record held by this table; any other address changes nothing.
    // Only the records after it move, so deleting from the end costs nothing.
    virtual void DeleteRecAt(void* recPtr);
    // Deletes every record n whose marked[n-1] is set (marks past the records count for none) in
    // one pass: the others keep their order. Deleting many records costs one move of each record.
    // Answers how many went.
    virtual int32_t DeleteRecs(const std::vector<bool>& marked);
    virtual void* First();
    // The record after Cursor; Cursor moves on also past the end.
    virtual void* Next();
    virtual void* GetRecPtr(int32_t index);
    virtual int32_t RecCount();
    // Address of record 1; nil when nothing is allocated.
    virtual void* Data();

    // Appends the rows that fetch delivers, growing from delta records (at least 1, at most
    // 100000 bytes' worth) by a tenth at a time, and ends with an exact fit.
    void LoadRows(int32_t delta, const TRowFetch& fetch);
    // Appends the rows of "select * from <table> " + where on the connection in connVar, as
    // LoadRows grows. Statement failures are reported and raised as the layer's switches say; a
    // failed select leaves the records as they were. EKvFatalErr when connVar holds no open
    // connection, or when the table's record size in the connection's generation is not this
    // table's (a record would not fit), before any SQL.
    void LoadODBC(TConnVar connVar, ODBCTableNo tableNo, const std::string& where, int32_t delta);
    void TrimCapacity();

    int32_t GetRecSize() const { return recSize_; }
    std::string GetName() const; // UTF-8
    uint16_t GetBlockSize() const { return blockSize_; }
    int32_t GetMode() const { return mode_; }
    int32_t GetAllocBytes() const { return allocBytes_; }
    int32_t GetCursor() const { return cursor_; }
    TRAMTableReg* Registry() const { return registry_; }

    // Header and the whole allocation, as they lie in memory.
    void SaveToBinFile(TBinFile& file);
    // Appends the next block's records after the records held and takes the block's name, mode
    // and block size. A block of another record size raises EKvIOErr and leaves the table as it
    // was; so does a corrupt or short block.
    void LoadFromBinFile(TBinFile& file);

protected:
    void SetMode(int32_t mode) { mode_ = mode; }
    // The records without any loading a descendant does in Data and RecCount.
    uint8_t* RawData() const { return data_; }
    int32_t RawCount() const { return count_; }
    // Called after Clear and after a load appended rows: the content was replaced wholesale.
    virtual void ContentReset() {}

private:
    friend class TRAMTableReg;

    TableBlockHeader Header() const;
    // Allocate for an empty allocation, else Resize.
    void Reserve(int32_t bytes);
    uint8_t* RecAt(int32_t index) const { return data_ + static_cast<int64_t>(index - 1) * recSize_; }

    uint16_t blockSize_;
    int32_t recSize_;
    int32_t count_ = 0;
    int32_t allocBytes_ = 0;
    int32_t mode_;
    std::array<char, TableBlockHeader::NameBytes> name_{};
    uint8_t* data_ = nullptr;
    int32_t cursor_ = 0;
    TRAMTableReg* registry_ = nullptr;
    // While a load appends rows: the room it grows is written over at once, so not cleared first.
    bool appending_ = false;
};

} // namespace kv
