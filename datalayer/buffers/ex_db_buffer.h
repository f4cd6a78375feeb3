// The base of the field program's buffers: a database buffer with notifier, NULL record, order, look-ups.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "datalayer/buffers/buffer_sort.h"
#include "datalayer/buffers/db_buffer.h"
#include "datalayer/buffers/int_column_index.h"
#include "datalayer/buffers/notifier.h"
#include "datalayer/buffers/record_key_index.h"

namespace kv {

class TNotificationSystem;

// The writes here wrap those of TDBBuffer and then fire Notifier whatever the result, so its
// listeners hear of every attempted write; the TKvBuffer subscribers hear only of successful
// ones. A write that raises fires nothing.
//
// Look-ups follow the suite's rule: a Find answers true when the record is NOT found, a Get
// raises EKvMissingData instead.
class TExDbBuffer : public TDBBuffer {
public:
    // The notifier registers with system unless it is nil; it dies with the buffer, taking its
    // links with it.
    TExDbBuffer(TConnVar connVar, ODBCTableNo tableNo, std::string_view name, uint16_t blockSize,
                TODBCLayer& layer, TNotificationSystem* system, TRAMTableReg* registry = nullptr);

    // The NULL record of the table.
    virtual void InitRec(void* rec);
    // The table's record order.
    virtual int CompareRecs(const void* recA, const void* recB) = 0;
    virtual void Sort(const TRecordCompare& compare);
    virtual bool InsertAt(const void* rec, int32_t index);
    virtual bool Delete(int32_t index);

    // The memory writes keep the key index right; anything that moves records invalidates it.
    // Every write invalidates the integer-column indexes.
    void Resize(int32_t bytes) override;
    void Allocate(int32_t bytes) override;
    void Clear() override;
    void InitWithRec(const void* rec, int32_t capacity) override;
    void AddRec(const void* rec) override;
    void InsertRec(const void* rec, int32_t index) override;
    void PutRec(const void* rec, int32_t index) override;
    void DeleteRecAt(void* recPtr) override;
    int32_t DeleteRecs(const std::vector<bool>& marked) override;

    bool Insert(const void* rec);
    bool Update(const void* rec, int32_t index);
    bool UpdateUnik(const void* newRec, int32_t index);

    // Copies record index into rec; EKvMissingData "¤0 %0:s har ingen post med nummer %1:d"
    // (translated) for an index outside 1..RecCount.
    void Get(int32_t index, void* rec);
    // The first record in stored order whose key columns match rec's: copied whole into rec,
    // index set to its number, answer false. None: true, index 0, rec as it was. Answered from
    // the key index (built on first use). Tables whose look-up compares otherwise give their
    // own Find.
    virtual bool Find(void* rec, int32_t& index);
    // The numbers (ascending) of the records whose 32-bit integer column at offset holds value:
    // what a scan in stored order meets, from an index per column (built on first use).
    std::span<const int32_t> RecordsWithInt(int32_t offset, int32_t value);

    TNotifier& Notifier() const { return *notifier_; }
    const TRecordKeyIndex& KeyIndex() const { return keyIndex_; }

protected:
    void ContentReset() override;

private:
    void InvalidateIndexes();
    void InvalidateIntIndexes();

    std::unique_ptr<TNotifier> notifier_;
    TRecordKeyIndex keyIndex_;
    std::vector<std::unique_ptr<TIntColumnIndex>> intIndexes_;
    std::vector<uint8_t> replaced_;
};

} // namespace kv
