// The extended database buffer: notifier-firing writes, the NULL record, sorting and look-ups.
#include "datalayer/buffers/ex_db_buffer.h"

#include <algorithm>
#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/delphi_format.h"

namespace kv {

// Wraps an in-memory record buffer with look-up indexes and a notifier for database writes. The
// memory overrides let the base change the records first and then update or invalidate the
// indexes, which hold record numbers and would otherwise point at the wrong records. The database
// writes delegate to the SQL calls of the base and fire the notifier once these return. Look-ups
// ask RecCount before touching the raw bytes, because that call may load the rows. Record numbers
// start at 1, so number minus one gives the position in memory.
TExDbBuffer::TExDbBuffer(TConnVar connVar, ODBCTableNo tableNo, std::string_view name, uint16_t blockSize,
                         TODBCLayer& layer, TNotificationSystem* system, TRAMTableReg* registry)
    : TDBBuffer(connVar, tableNo, name, blockSize, layer, registry),
      notifier_(std::make_unique<TNotifier>(system)), keyIndex_(Layout()) {}

void TExDbBuffer::InitRec(void* rec) {
    InitRecord(Catalogue(), GetTableNo(), rec);
}

void TExDbBuffer::Sort(const TRecordCompare& compare) {
    // Sorting changes which record a number stands for: ids 3, 1 become 1, 3, and id 3 moves from
    // number 1 to 2. Both kinds of index are therefore dropped afterwards.
    BubbleSortBuffer(*this, compare);
    InvalidateIndexes();
}

void TExDbBuffer::InvalidateIndexes() {
    keyIndex_.Invalidate();
    InvalidateIntIndexes();
}

void TExDbBuffer::InvalidateIntIndexes() {
    // The index objects stay in the list, so an offset asked for earlier keeps its entry and
    // RecordsWithInt finds it again.
    for (auto& index : intIndexes_)
        index->Invalidate();
}

void TExDbBuffer::ContentReset() {
    TDBBuffer::ContentReset();
    InvalidateIndexes();
}

// The index holds record numbers, not addresses: only records cut off make it wrong.
void TExDbBuffer::Resize(int32_t bytes) {
    const int32_t before = RawCount();
    TDBBuffer::Resize(bytes);
    if (RawCount() != before)
        InvalidateIndexes();
}

void TExDbBuffer::Allocate(int32_t bytes) {
    const int32_t before = RawCount();
    TDBBuffer::Allocate(bytes);
    if (RawCount() != before)
        InvalidateIndexes();
}

void TExDbBuffer::Clear() {
    TDBBuffer::Clear();
    InvalidateIndexes();
}

void TExDbBuffer::InitWithRec(const void* rec, int32_t capacity) {
    TDBBuffer::InitWithRec(rec, capacity);
    InvalidateIndexes();
}

void TExDbBuffer::AddRec(const void* rec) {
    TDBBuffer::AddRec(rec);
    // An append moves no earlier record, so the key index is told of the new last record instead
    // of being rebuilt.
    keyIndex_.Appended(RawData(), RawCount(), GetRecSize());
    InvalidateIntIndexes();
}

void TExDbBuffer::InsertRec(const void* rec, int32_t index) {
    const int32_t before = RawCount();
    TDBBuffer::InsertRec(rec, index); // an append goes through AddRec
    // With 3 records, index 4 is an append that AddRec has already handled. An insert at 2 pushes
    // the later records up by one and makes their numbers stale.
    if (RawCount() != before && index != before + 1)
        InvalidateIndexes();
}

void TExDbBuffer::PutRec(const void* rec, int32_t index) {
    // The old bytes of a number outside 1..RawCount cannot be read, so the base deals with the
    // call and the indexes stay as they are.
    if (index < 1 || index > RawCount()) {
        TDBBuffer::PutRec(rec, index);
        return;
    }
    const auto size = static_cast<size_t>(GetRecSize());
    const uint8_t* stored = RawData() + static_cast<size_t>(index - 1) * size;
    // The old record must be copied before the base overwrites it, since the key index is given
    // both the old and the new bytes.
    replaced_.assign(stored, stored + size);
    TDBBuffer::PutRec(rec, index);
    keyIndex_.Replaced(replaced_.data(), RawData(), index, GetRecSize());
    InvalidateIntIndexes();
}

void TExDbBuffer::DeleteRecAt(void* recPtr) {
    const int32_t before = RawCount();
    TDBBuffer::DeleteRecAt(recPtr);
    if (RawCount() != before)
        InvalidateIndexes();
}

int32_t TExDbBuffer::DeleteRecs(const std::vector<bool>& marked) {
    const int32_t removed = TDBBuffer::DeleteRecs(marked);
    if (removed != 0)
        InvalidateIndexes();
    return removed;
}

bool TExDbBuffer::InsertAt(const void* rec, int32_t index) {
    const bool done = SQLInsertAt(rec, index);
    notifier_->Changed();
    return done;
}

bool TExDbBuffer::Delete(int32_t index) {
    const bool done = SQLDelete(index);
    notifier_->Changed();
    return done;
}

bool TExDbBuffer::Insert(const void* rec) {
    const bool done = SQLInsert(rec);
    notifier_->Changed();
    return done;
}

bool TExDbBuffer::Update(const void* rec, int32_t index) {
    const bool done = SQLUpdate(rec, index);
    notifier_->Changed();
    return done;
}

bool TExDbBuffer::UpdateUnik(const void* newRec, int32_t index) {
    const bool done = SQLUpdateUnik(newRec, index);
    notifier_->Changed();
    return done;
}

void TExDbBuffer::Get(int32_t index, void* rec) {
    if (index < 1 || index > RecCount()) {
        const std::string text = "¤0 %0:s har ingen post med nummer %1:d";
        throw EKvMissingData(
            Format(Layer().Translate ? Layer().Translate(text) : text, {GetTableName(), index}));
    }
    GetRec(rec, index);
}

bool TExDbBuffer::Find(void* rec, int32_t& index) {
    index = 0;
    const int32_t n = RecCount(); // loads on first use
    // The count is fetched in a statement of its own because loading may change what RawData
    // returns, and C++ does not fix the order in which arguments are evaluated.
    const int32_t found = keyIndex_.Find(RawData(), n, GetRecSize(), rec);
    if (found == 0)
        return true;
    // Memmove allows rec to point at a record inside this very buffer.
    std::memmove(rec, RawData() + static_cast<size_t>(found - 1) * static_cast<size_t>(GetRecSize()),
                 static_cast<size_t>(GetRecSize()));
    index = found;
    return false;
}

std::span<const int32_t> TExDbBuffer::RecordsWithInt(int32_t offset, int32_t value) {
    const int32_t n = RecCount(); // loads on first use
    auto index = std::find_if(intIndexes_.begin(), intIndexes_.end(),
                              [offset](const auto& i) { return i->Offset() == offset; });
    if (index == intIndexes_.end())
        index = intIndexes_.insert(intIndexes_.end(), std::make_unique<TIntColumnIndex>(offset));
    // The span owns nothing, so a caller that needs the numbers beyond the next write must copy
    // them.
    return (*index)->Positions(RawData(), n, GetRecSize(), value);
}

} // namespace kv
