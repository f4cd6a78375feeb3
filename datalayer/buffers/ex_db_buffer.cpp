// The extended database buffer: notifier-firing writes, the NULL record, sorting and look-ups.
#include "datalayer/buffers/ex_db_buffer.h"

#include <cstring>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/delphi_format.h"

namespace kv {

TExDbBuffer::TExDbBuffer(TConnVar connVar, ODBCTableNo tableNo, std::string_view name, uint16_t blockSize,
                         TODBCLayer& layer, TNotificationSystem* system, TRAMTableReg* registry)
    : TDBBuffer(connVar, tableNo, name, blockSize, layer, registry),
      notifier_(std::make_unique<TNotifier>(system)), key_(Layout()) {}

void TExDbBuffer::InitRec(void* rec) {
    InitRecord(Catalogue(), GetTableNo(), rec);
}

void TExDbBuffer::Sort(const TRecordCompare& compare) {
    BubbleSortBuffer(*this, compare);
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
    const int32_t n = RecCount();
    const auto size = static_cast<size_t>(GetRecSize());
    const auto* data = static_cast<const uint8_t*>(Data());
    int32_t found = 0;
    if (const int32_t offset = key_.SingleIntegerOffset(); offset >= 0) {
        int32_t wanted;
        std::memcpy(&wanted, static_cast<const uint8_t*>(rec) + offset, sizeof wanted);
        const uint8_t* p = data + offset;
        for (int32_t i = 1; i <= n && found == 0; ++i, p += size) {
            int32_t value;
            std::memcpy(&value, p, sizeof value);
            if (value == wanted)
                found = i;
        }
    } else {
        for (int32_t i = 1; i <= n && found == 0; ++i) {
            if (key_.Matches(data + static_cast<size_t>(i - 1) * size, rec))
                found = i;
        }
    }
    if (found == 0)
        return true;
    std::memmove(rec, data + static_cast<size_t>(found - 1) * size, size);
    index = found;
    return false;
}

} // namespace kv
